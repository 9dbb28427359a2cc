#pragma once

#include <QtGlobal>
#include <span>

// The symbol icons, the model origins' emoji and the style's check mark as SymbolImageRenderer drew
// them at build time (the generated SymbolRasterData.cpp), at the device pixel sizes the window
// asks for at the ratios it supports.

// Every icon at one size: size × size bytes of coverage per icon, the icons one
// after another in the order of iconNames.
struct IconRasters {
  int pixelSize;
  const uchar *coverage;
};

// Every emoji at one height: width × height premultiplied ARGB pixels per emoji,
// one after another in the order of emojiNames.
struct EmojiRasters {
  int width;
  int height;
  const quint32 *pixels;
};

// The style's check mark at a scale of its own size: size × size ARGB pixels,
// not premultiplied, as its image file reads.
struct CheckMarkRasters {
  int scale;
  int size;
  const quint32 *pixels;
};

namespace SymbolRasters {
extern const std::span<const char *const> iconNames;
// By increasing size.
extern const std::span<const IconRasters> icons;
extern const std::span<const char *const> emojiNames;
// By increasing height; the last is the drawing the others were scaled from.
extern const std::span<const EmojiRasters> emoji;
// By increasing scale, from 1.
extern const std::span<const CheckMarkRasters> checkMarks;
} // namespace SymbolRasters
