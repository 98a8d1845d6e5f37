#pragma once

#include <QString>

// A preview of a value that is safe to show: bullets for short values, the first and last
// four characters around six bullets for longer ones, a fixed text for PEM blocks. Counted in
// user-perceived characters; not localized.
QString maskedPreview(const QString &value);
