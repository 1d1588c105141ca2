#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What the tool tells about itself, built from the registered commands'
// help texts so that the overview, the manual page and the shell
// completion never disagree with the commands.

// The options of the tool itself (not of a command), one table.
struct ToolOption
{
    const char* name;
    const char* summary;
};
const std::vector<ToolOption>& ToolOptions();

// "tavrel-tool --help".
QString ToolOverview();
// "tavrel-tool --manual": the manual page, troff (man macros).
QString ToolManualPage();
// "tavrel-tool --bash-completion": a completion script for bash.
QString ToolBashCompletion();

// An option as the "Usage:" lines of a command's help show it:
// "--out PATH" takes a path, "--play all|none" one of the values,
// "--paced" nothing.
struct UsageOption
{
    QString name;         // "--out"
    QString placeholder;  // "PATH", "NAME", or empty
    QStringList values;   // "all", "none"
};
std::vector<UsageOption> UsageOptions(const QString& help);
