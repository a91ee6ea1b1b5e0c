// The file-type filters of the program's texts ("Caption|patterns|Caption|
// patterns...", patterns separated by ";") as name filters of Qt's file
// dialog.
#pragma once
#include <string>

#include <QStringList>

// Qt takes a filter's patterns from the last parentheses of its text and,
// with QFileDialog::HideNameFilterDetails set, shows the text before them.
// Each filter therefore gets its patterns appended in parentheses, which the
// dialog hides, so the user reads the caption exactly as given. "*.*" means
// every file, as it did where these texts come from, and becomes "*" (which
// also lists files without an extension). Shown receives the captions.
QStringList FileDialogNameFilters(const std::string& Filter, QStringList& Shown);
