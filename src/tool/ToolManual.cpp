#include "tool/ToolManual.h"

#include "tool/ToolCommand.h"

#include "render/display/VideoMode.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

std::vector<ToolCommand> SortedCommands()
{
    auto commands = ToolCommands();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return commands;
}

const char* const kDescription =
    "The Tavrel engine without windows: check page and script files, see what\n"
    "an object shows, render pages and scripts off-line, measure real time.\n";

// The "Usage:" lines at the top of a help text, up to the first blank line.
QString UsageLines(const QString& help)
{
    const qsizetype end = help.indexOf(QLatin1String("\n\n"));
    return end < 0 ? help : help.left(end);
}

// troff: backslashes doubled, minus signs as such, no line taken for a request.
QString Escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    text.replace(QLatin1Char('-'), QLatin1String("\\-"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QLatin1String("\\&"));
    }
    return lines.join(QLatin1Char('\n'));
}

// A help text as man macros: the usage lines and indented blocks (option
// lists, examples) keep their layout; running text is filled.
QString HelpAsManual(const QString& help)
{
    QString page;
    const QStringList paragraphs = help.trimmed().split(QRegularExpression(QStringLiteral("\n\\s*\n")));
    for (const QString& paragraph : paragraphs) {
        const bool literal = paragraph.startsWith(QLatin1String("Usage:")) || paragraph.startsWith(QLatin1Char(' '));
        if (literal)
            page += QStringLiteral(".PP\n.RS 2\n.nf\n%1\n.fi\n.RE\n").arg(Escaped(paragraph));
        else
            page += QStringLiteral(".PP\n%1\n").arg(Escaped(paragraph));
    }
    return page;
}

}  // namespace

const std::vector<ToolOption>& ToolOptions()
{
    static const std::vector<ToolOption> options{
        {"--help", "this text; COMMAND --help tells about one command"},
        {"--version", "the program's version and the folder of its data"},
        {"--manual", "the manual page (troff), as installed for man tavrel-tool"},
        {"--bash-completion", "the completion script for bash"},
    };
    return options;
}

QString ToolOverview()
{
    const auto commands = SortedCommands();
    qsizetype width = 0;
    for (const ToolCommand& command : commands)
        width = std::max(width, command.name.size());
    QString text = QStringLiteral("Usage: tavrel-tool COMMAND [ARGUMENTS...]\n\n") + QLatin1String(kDescription)
                   + QStringLiteral("\nCommands:\n");
    for (const ToolCommand& command : commands)
        text += QStringLiteral("  %1  %2\n").arg(command.name, -int(width)).arg(command.summary);
    text += QStringLiteral("\nOptions:\n");
    for (const ToolOption& option : ToolOptions())
        text += QStringLiteral("  %1  %2\n").arg(QLatin1String(option.name), -17).arg(QLatin1String(option.summary));
    return text;
}

QString ToolManualPage()
{
    QString page = QStringLiteral(
        ".TH TAVREL\\-TOOL 1 \"\" \"Tavrel %1\" \"User Commands\"\n"
        ".SH NAME\n"
        "tavrel\\-tool \\- the Tavrel engine without windows\n"
        ".SH SYNOPSIS\n"
        ".B tavrel\\-tool\n"
        ".I COMMAND\n"
        "[\\fIARGUMENTS\\fR...]\n"
        ".br\n"
        ".B tavrel\\-tool\n"
        ".I COMMAND\n"
        ".B \\-\\-help\n")
                       .arg(QLatin1String(TAVREL_VERSION));
    for (const ToolOption& option : ToolOptions())
        page += QStringLiteral(".br\n.B tavrel\\-tool %1\n").arg(Escaped(QLatin1String(option.name)));
    page += QStringLiteral(".SH DESCRIPTION\n%1").arg(Escaped(QLatin1String(kDescription)));
    page += QStringLiteral(
        ".PP\n"
        "Every command reads and writes files as the tavrel program does: the same\n"
        "page reader with its checks and messages, the same renderer, the same\n"
        "text sources. It needs no display. On failure a one\\-line reason, or the\n"
        "program's own message text, goes to the standard error.\n");
    page += QStringLiteral(".SH COMMANDS\n");
    for (const ToolCommand& command : SortedCommands()) {
        page += QStringLiteral(".SS %1\n%2.\n").arg(Escaped(command.name), Escaped(command.summary));
        page += HelpAsManual(command.help);
    }
    page += QStringLiteral(".SH OPTIONS\n");
    for (const ToolOption& option : ToolOptions())
        page += QStringLiteral(".TP\n.B %1\n%2.\n").arg(Escaped(QLatin1String(option.name)), Escaped(QLatin1String(option.summary)));
    page += QStringLiteral(
        ".SH EXIT STATUS\n"
        "0 on success and 2 for arguments a command cannot take; each command's\n"
        "text above names its other statuses.\n"
        ".SH ENVIRONMENT\n"
        ".TP\n"
        ".B QT_QPA_PLATFORM\n"
        "The Qt platform; \\fIoffscreen\\fR unless set, so that no display is needed.\n"
        ".SH FILES\n"
        ".TP\n"
        ".I /usr/share/tavrel\n"
        "The data folder: language packs and the demo page (\\fBtavrel\\-tool \\-\\-version\\fR\n"
        "names the one in use).\n"
        ".SH SEE ALSO\n"
        ".BR tavrel (1)\n");
    return page;
}

std::vector<UsageOption> UsageOptions(const QString& help)
{
    std::vector<UsageOption> options;
    // "--name", then what follows it up to a space or bracket.
    static const QRegularExpression pattern(QStringLiteral("(--[a-z][a-z0-9-]*)(?: ([^ \\]\\[\\n]+))?"));
    auto matches = pattern.globalMatch(UsageLines(help));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        if (std::any_of(options.begin(), options.end(), [&](const UsageOption& o) { return o.name == name; }))
            continue;
        UsageOption option{name, {}, {}};
        const QString argument = match.captured(2);
        static const QRegularExpression choices(QStringLiteral("^[a-z0-9][a-z0-9-]*(\\|[a-z0-9][a-z0-9-]*)+$"));
        if (choices.match(argument).hasMatch())
            option.values = argument.split(QLatin1Char('|'));
        else if (!argument.isEmpty() && !argument.startsWith(QLatin1Char('-')) && argument != argument.toLower())
            option.placeholder = argument;
        options.push_back(option);
    }
    return options;
}

QString ToolBashCompletion()
{
    QStringList commandNames;
    QString cases;
    for (const ToolCommand& command : SortedCommands()) {
        commandNames.append(command.name);
        QStringList names{QStringLiteral("--help")};
        QString valueCases;
        for (const UsageOption& option : UsageOptions(command.help)) {
            names.append(option.name);
            if (!option.values.isEmpty())
                valueCases += QStringLiteral("            %1) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); return ;;\n")
                                  .arg(option.name, option.values.join(QLatin1Char(' ')));
            else if (option.placeholder == QLatin1String("NAME") && option.name == QLatin1String("--mode"))
                valueCases += QStringLiteral("            %1) COMPREPLY=($(compgen -W \"$modes\" -- \"$cur\")); return ;;\n")
                                  .arg(option.name);
            else if (option.placeholder.size() == 1)  // a number: N, S, T, W
                valueCases += QStringLiteral("            %1) return ;;\n").arg(option.name);
            else if (!option.placeholder.isEmpty())
                valueCases += QStringLiteral("            %1) _tavrel_tool_files; return ;;\n").arg(option.name);
        }
        cases += QStringLiteral("        %1)\n          case $prev in\n%2          esac\n          opts=\"%3\" ;;\n")
                     .arg(command.name, valueCases, names.join(QLatin1Char(' ')));
    }
    QStringList toolOptions;
    for (const ToolOption& option : ToolOptions())
        toolOptions.append(QLatin1String(option.name));

    return QStringLiteral(
               "# bash completion for tavrel-tool; made by tavrel-tool --bash-completion\n"
               "_tavrel_tool_files()\n"
               "{\n"
               "    if declare -F _filedir >/dev/null; then _filedir; else COMPREPLY=($(compgen -f -- \"$cur\")); fi\n"
               "}\n"
               "\n"
               "_tavrel_tool()\n"
               "{\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
               "    local modes=\"%1\" opts\n"
               "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
               "        COMPREPLY=($(compgen -W \"%2 %3\" -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    case ${COMP_WORDS[1]} in\n"
               "%4"
               "        *) return ;;\n"
               "    esac\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
               "    else\n"
               "        _tavrel_tool_files\n"
               "    fi\n"
               "}\n"
               "complete -F _tavrel_tool tavrel-tool\n")
        .arg(VideoModeListNames().join(QLatin1Char(' ')), commandNames.join(QLatin1Char(' ')),
             toolOptions.join(QLatin1Char(' ')), cases);
}
