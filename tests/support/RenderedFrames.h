#pragma once

#include "model/Picture.h"

#include <QString>

#include <vector>

// Every frame of a render read back as straight B,G,R,A: from a video file
// (decoded as the program imports videos) or from the numbered PNG files
// prefix00000.png, prefix00001.png, ... of a folder.
std::vector<CPicture> ReadRenderedFrames(const QString& path, const QString& prefix = QStringLiteral("frame_"));

// The largest difference of any channel of any pixel; 256 for pictures of
// different sizes.
int LargestChannelDifference(const CPicture& a, const CPicture& b);
