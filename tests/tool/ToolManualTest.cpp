// The manual page and the bash completion are made from the commands' own
// help texts; these tests hold them to every command and option the tool
// has, so a new command or option cannot be left out of either.
#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList CommandNames()
{
    const ToolRun run = RunTool({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    const QString overview = QString::fromUtf8(run.out);
    const qsizetype begin = overview.indexOf(QLatin1String("Commands:\n"));
    const qsizetype end = overview.indexOf(QLatin1String("\nOptions:\n"));
    QStringList names;
    static const QRegularExpression line(QStringLiteral("^  ([a-z-]+)  "), QRegularExpression::MultilineOption);
    auto matches = line.globalMatch(overview.mid(begin, end - begin));
    while (matches.hasNext())
        names.append(matches.next().captured(1));
    return names;
}

// The options the "Usage:" lines of a command's help show, with the
// alternatives of those that take one of a few words ("--play all|none").
struct ShownOption
{
    QString name;
    QStringList values;
};

std::vector<ShownOption> UsageOptionsOf(const QString& command)
{
    const ToolRun run = RunTool({command, QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0) << command.toStdString();
    const QString help = QString::fromUtf8(run.out);
    const QString usage = help.left(help.indexOf(QLatin1String("\n\n")));
    std::vector<ShownOption> options;
    static const QRegularExpression option(QStringLiteral("(--[a-z][a-z0-9-]*)(?: ([a-z0-9][a-z0-9-]*(?:\\|[a-z0-9][a-z0-9-]*)+))?"));
    auto matches = option.globalMatch(usage);
    while (matches.hasNext()) {
        const auto match = matches.next();
        options.push_back({match.captured(1), match.captured(2).split(QLatin1Char('|'), Qt::SkipEmptyParts)});
    }
    return options;
}

// What the installed completion offers for a command line whose last word
// is being typed.
QStringList Completions(const QString& script, const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(QLatin1Char('\'') + word + QLatin1Char('\''));
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QStringLiteral("source '%1'; COMP_WORDS=(tavrel-tool %2); COMP_CWORD=%3; _tavrel_tool; "
                                                     "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                          .arg(script, quoted.join(QLatin1Char(' ')))
                                          .arg(words.size())});
    bash.waitForFinished(10000);
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    return QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ToolManual, ManualAndCompletionKnowEveryCommandAndOption)
{
    QTemporaryDir dir;
    const ToolRun manualRun = RunTool({QStringLiteral("--manual")});
    const ToolRun completionRun = RunTool({QStringLiteral("--bash-completion")});
    ASSERT_EQ(manualRun.exitCode, 0);
    ASSERT_EQ(completionRun.exitCode, 0);
    const QString manual = QString::fromUtf8(manualRun.out);
    const QString script = dir.filePath(QStringLiteral("tavrel-tool"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(completionRun.out);
    file.close();

    const QStringList commands = CommandNames();
    ASSERT_GE(commands.size(), 10) << "the overview lists the commands";
    EXPECT_EQ(Completions(script, {QString()}).mid(0, commands.size()), commands);
    EXPECT_EQ(Completions(script, {QStringLiteral("--b")}), QStringList{QStringLiteral("--bash-completion")});

    for (const QString& command : commands) {
        const std::string name = command.toStdString();
        EXPECT_TRUE(manual.contains(QStringLiteral(".SS ") + QString(command).replace(QLatin1Char('-'), QLatin1String("\\-"))))
            << name;
        const QStringList offered = Completions(script, {command, QStringLiteral("-")});
        EXPECT_TRUE(offered.contains(QStringLiteral("--help"))) << name;
        for (const ShownOption& option : UsageOptionsOf(command)) {
            const std::string what = name + " " + option.name.toStdString();
            EXPECT_TRUE(manual.contains(QString(option.name).replace(QLatin1Char('-'), QLatin1String("\\-")))) << what;
            EXPECT_TRUE(offered.contains(option.name)) << what;
            if (!option.values.isEmpty()) {
                EXPECT_EQ(Completions(script, {command, option.name, QString()}), option.values) << what;
            }
        }
    }
    // Video modes by name, for every command that takes one.
    EXPECT_TRUE(Completions(script, {QStringLiteral("render"), QStringLiteral("--mode"), QStringLiteral("1080")})
                    .contains(QStringLiteral("1080i50")));
}

TEST(ToolManual, VersionNamesTheDataFolder)
{
    const ToolRun run = RunTool({QStringLiteral("--version")});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tavrel-tool ")));
    // In the build folder the language packs lie beside the programs;
    // installed, the data is in ../share/tavrel.
    ASSERT_TRUE(lines[1].startsWith(QStringLiteral("data folder: ")));
    const QDir toolFolder = QFileInfo(testenv::ToolProgram()).absoluteDir();
    const QString expected = toolFolder.exists(QStringLiteral("Translations.xml"))
                                 ? toolFolder.path()
                                 : QDir::cleanPath(toolFolder.filePath(QStringLiteral("../share/tavrel")));
    EXPECT_EQ(lines[1].mid(13), expected);
}

}  // namespace
