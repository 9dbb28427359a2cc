#pragma once

#include <QString>

// Picks how Qt Quick draws the window. Without a GPU, OpenGL is emulated on the
// CPU (Mesa's llvmpipe, which virtual machines and remote desktops get too), and
// an animation there costs cores the converter needs; Qt Quick's own software
// renderer draws the same window for a few per cent of one core.
class SceneGraphChoice {
public:
  // Before the first window: the software renderer when OpenGL is a software
  // rasterizer, unless the user chose a renderer through the environment.
  static void useSoftwareRendererWithoutGpu();
  static bool isSoftwareRasterizer(const QString &openGLRenderer);
  // Whether `deviceFolder` (/dev) holds a node a GPU driver draws through. Without
  // one, OpenGL can only be a software rasterizer, which spares asking it: loading
  // the OpenGL driver to read its name costs more than the window's first frame.
  static bool hasGraphicsDevice(const QString &deviceFolder);
  // The renderer string of this display's OpenGL; empty when there is none.
  static QString openGLRenderer();
};
