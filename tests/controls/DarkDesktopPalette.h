#pragma once

#include <QColor>
#include <QPalette>

// A dark desktop palette: the "darker" scheme of the qt6ct settings tool, which
// the screenshots use too.
inline QPalette darkDesktopPalette() {
  QPalette palette;
  palette.setColor(QPalette::WindowText, QColor(0xffffff));
  palette.setColor(QPalette::Button, QColor(0x424245));
  palette.setColor(QPalette::Text, QColor(0xffffff));
  palette.setColor(QPalette::ButtonText, QColor(0xffffff));
  palette.setColor(QPalette::Base, QColor(0x3d3d3d));
  palette.setColor(QPalette::Window, QColor(0x222020));
  palette.setColor(QPalette::Highlight, QColor(0x12608a));
  palette.setColor(QPalette::HighlightedText, QColor(0xf9f9f9));
  palette.setColor(QPalette::PlaceholderText, QColor(0xff, 0xff, 0xff, 0x80));
  return palette;
}
