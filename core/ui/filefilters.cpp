// File-type filters for Qt's file dialog; see filefilters.h.
#include "core/ui/filefilters.h"

#include <QString>

QStringList FileDialogNameFilters(const std::string& Filter, QStringList& Shown)
{
    const QStringList parts = QString::fromStdString(Filter).split(QLatin1Char('|'));
    QStringList filters;
    Shown.clear();
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts[i].trimmed();
        QStringList patterns = parts[i + 1].trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        }
        filters << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
        Shown << caption;
    }
    return filters;
}
