#pragma once

#include <QString>

// The folder of the files the programs ship beside their code (language
// packs, the demo pages). In the build tree they sit beside the program;
// installed, the program is <prefix>/bin/tavrel and they are in
// <prefix>/share/tavrel. The folder holding the language packs wins.
QString ProgramDataFolder(const QString& programFolder);

// The same for the running program (QCoreApplication must exist).
QString ProgramDataFolder();

// The file that marks a data folder: the language packs.
constexpr const char* kLanguagePacksFileName = "Translations.xml";
