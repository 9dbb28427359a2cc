#pragma once

#include <QObject>
#include <QPalette>

class QQuickWindow;

// Gives a window the desktop's palette in place of the style's fixed light one,
// and gives it again whenever the desktop's palette changes. Set from here, in
// one pass before the window's bindings first run, the palette is not handed
// down role by role after the items have read it: each role set by a binding
// ran every binding that reads the palette once more.
class WindowPalette : public QObject {
  Q_OBJECT

public:
  // Sets the palette at once; the window owns the returned object.
  explicit WindowPalette(QQuickWindow *window);

  // The roles the window takes from `desktop`, with the selection colour the
  // Theme derives (readable under highlighted text) as its highlight.
  static QPalette forDesktop(const QPalette &desktop);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void apply();

  QQuickWindow *m_window;
};
