#pragma once

#include <QByteArray>

#include <optional>

// The picture a team's share shows: the mascot, happy, 160 points wide, inside 32 points of
// mint on every side, drawn at scale 2 (448 × 448 pixels), as PNG. None when it cannot be drawn
// or encoded.
std::optional<QByteArray> teamShareThumbnail();
