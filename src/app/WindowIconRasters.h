#pragma once

#include <QtGlobal>
#include <span>

// The application's icon as ApplicationIconRenderer drew it at build time (the
// generated WindowIconData.cpp): size × size premultiplied ARGB pixels per size.
struct WindowIconRaster {
  int size;
  const quint32 *pixels;
};

// By increasing size.
extern const std::span<const WindowIconRaster> windowIconRasters;
