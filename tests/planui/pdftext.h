// The text of a printed PDF file as pdftotext (poppler-utils) reads it, one
// string per page, and a page as pdftoppm draws it, for the tests of
// everything the program prints.
#pragma once
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The pages' texts in reading order; -layout keeps the texts of one printed
// line on one line. Empty when the file cannot be read (the reason is in Error).
inline std::vector<std::string> PdfPages(const std::string& File, std::string* Error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   QString::fromStdString(File), QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (Error)
            *Error = process.errorString().toStdString() + " " + process.readAllStandardError().toStdString();
        return {};
    }
    // Every page ends with a form feed.
    const std::string text = process.readAllStandardOutput().toStdString();
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
        pages.push_back(text.substr(start, ff - start));
        start = ff + 1;
    }
    return pages;
}

// The lines of a page's text.
inline std::vector<std::string> PdfLines(const std::string& Page)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= Page.size()) {
        const size_t end = Page.find('\n', start);
        lines.push_back(Page.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The first line of the page holding Text, or "" when none does.
inline std::string PdfLineWith(const std::string& Page, const std::string& Text)
{
    for (const std::string& line : PdfLines(Page))
        if (line.find(Text) != std::string::npos)
            return line;
    return {};
}

// The first page of a printed PDF file rasterised by pdftoppm (poppler-utils)
// at exactly Size, for comparing a print with what the screen shows. Null
// when the file cannot be read (the reason is in Error).
inline QImage PdfPageImage(const std::string& File, QSize Size, std::string* Error = nullptr)
{
    const QString prefix = QString::fromStdString(File) + QStringLiteral(".page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                   QStringLiteral("-scale-to-x"), QString::number(Size.width()), QStringLiteral("-scale-to-y"),
                   QString::number(Size.height()), QString::fromStdString(File), prefix});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (Error)
            *Error = process.errorString().toStdString() + " " + process.readAllStandardError().toStdString();
        return {};
    }
    QImage page(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return page.convertToFormat(QImage::Format_RGB32);
}
