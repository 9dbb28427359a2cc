#include "WindowPalette.h"

#include "Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <array>

namespace {

struct Role {
  QPalette::ColorRole role;
  const char *name; // the property of Qt Quick's palette and colour groups
};

constexpr std::array activeRoles{
    Role{QPalette::Window, "window"},
    Role{QPalette::WindowText, "windowText"},
    Role{QPalette::Base, "base"},
    Role{QPalette::AlternateBase, "alternateBase"},
    Role{QPalette::Text, "text"},
    Role{QPalette::Button, "button"},
    Role{QPalette::ButtonText, "buttonText"},
    Role{QPalette::Highlight, "highlight"},
    Role{QPalette::HighlightedText, "highlightedText"},
    Role{QPalette::Light, "light"},
    Role{QPalette::Midlight, "midlight"},
    Role{QPalette::Mid, "mid"},
    Role{QPalette::Dark, "dark"},
    Role{QPalette::Shadow, "shadow"},
    Role{QPalette::PlaceholderText, "placeholderText"},
    Role{QPalette::ToolTipBase, "toolTipBase"},
    Role{QPalette::ToolTipText, "toolTipText"},
};

constexpr std::array disabledRoles{
    Role{QPalette::WindowText, "windowText"}, Role{QPalette::Text, "text"},
    Role{QPalette::ButtonText, "buttonText"}, Role{QPalette::Base, "base"},
    Role{QPalette::Button, "button"},         Role{QPalette::Highlight, "highlight"},
};

} // namespace

WindowPalette::WindowPalette(QQuickWindow *window) : QObject(window), m_window(window) {
  apply();
  QCoreApplication::instance()->installEventFilter(this);
}

QPalette WindowPalette::forDesktop(const QPalette &desktop) {
  QPalette palette;
  for (const Role &role : activeRoles) {
    palette.setColor(role.role, desktop.color(QPalette::Active, role.role));
  }
  palette.setColor(QPalette::Highlight, Theme::colorsFor(desktop).selection);
  for (const Role &role : disabledRoles) {
    palette.setColor(QPalette::Disabled, role.role, desktop.color(QPalette::Disabled, role.role));
  }
  return palette;
}

bool WindowPalette::eventFilter(QObject *watched, QEvent *event) {
  if (watched == QCoreApplication::instance() &&
      event->type() == QEvent::ApplicationPaletteChange) {
    apply();
  }
  return QObject::eventFilter(watched, event);
}

// Qt Quick's palette type is not public API, so its roles are written through
// its properties: a role set on a palette holds for every colour group, one set
// on its "disabled" group for that group alone. They are written to the palette
// of an item without children, then handed to the window whole, which the
// window passes down its items once instead of once a role.
void WindowPalette::apply() {
  const QPalette palette = forDesktop(QGuiApplication::palette());
  QQuickItem staging;
  const QVariant stagingPalette = staging.property("palette");
  QObject *quickPalette = stagingPalette.value<QObject *>();
  if (!quickPalette) {
    return;
  }
  for (const Role &role : activeRoles) {
    quickPalette->setProperty(role.name, palette.color(QPalette::Active, role.role));
  }
  QObject *disabled = quickPalette->property("disabled").value<QObject *>();
  for (const Role &role : disabledRoles) {
    disabled->setProperty(role.name, palette.color(QPalette::Disabled, role.role));
  }
  m_window->setProperty("palette", stagingPalette);
}
