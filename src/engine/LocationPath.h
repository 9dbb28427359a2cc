#pragma once

#include <QString>
#include <QUrl>

// How locations are handed to the converter: plain file-system paths, never
// percent-encoded, and without a trailing slash so a folder's last component
// is its own name.
namespace LocationPath {
QString path(const QUrl &location);
QString lastComponent(const QUrl &location);
// The last component without its final extension ("sd-base.full.ckpt" gives
// "sd-base.full"); a name whose only dot leads it keeps that dot.
QString stem(const QUrl &location);
// Empty when the location's path names what was chosen; otherwise why not. A
// name whose bytes are not valid in the file-name encoding (UTF-8) reaches Qt
// with U+FFFD in their place, and that path names another file or none.
QString representationProblem(const QUrl &location);
} // namespace LocationPath
