#include "app/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString ProgramDataFolder(const QString& programFolder)
{
    const QDir program(programFolder);
    if (QFile::exists(program.filePath(QLatin1String(kLanguagePacksFileName))))
        return QDir::cleanPath(program.absolutePath());
    return QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/tavrel")));
}

QString ProgramDataFolder()
{
    return ProgramDataFolder(QCoreApplication::applicationDirPath());
}
