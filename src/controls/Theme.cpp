#include "Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <cmath>

namespace {

double linearChannel(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
         0.0722 * linearChannel(rgb.blueF());
}

// `share` of `to` over `from`, opaque.
QColor mixed(const QColor &from, const QColor &to, double share) {
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                          float(a.greenF() + (b.greenF() - a.greenF()) * share),
                          float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// A palette colour with alpha (a placeholder text, say) as it shows on its background.
QColor flattened(const QColor &color, const QColor &background) {
  return mixed(background, QColor(color.red(), color.green(), color.blue()), color.alphaF());
}

} // namespace

Theme::Theme(QObject *parent) : QObject(parent), m_colors(colorsFor(QGuiApplication::palette())) {
  if (QCoreApplication *application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

bool Theme::eventFilter(QObject *watched, QEvent *event) {
  if (watched == QCoreApplication::instance() &&
      event->type() == QEvent::ApplicationPaletteChange) {
    m_colors = colorsFor(QGuiApplication::palette());
    emit colorsChanged();
  }
  return QObject::eventFilter(watched, event);
}

double Theme::contrastRatio(const QColor &first, const QColor &second) {
  const double a = relativeLuminance(first);
  const double b = relativeLuminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor Theme::readable(const QColor &wanted, const QColor &background, const QColor &strongest,
                       double minimum) {
  // Twenty steps are finer than the eye tells apart.
  for (int step = 0; step <= 20; ++step) {
    const QColor candidate = mixed(wanted, strongest, step / 20.0);
    if (contrastRatio(candidate, background) >= minimum) {
      return candidate;
    }
  }
  return strongest;
}

Theme::Colors Theme::colorsFor(const QPalette &palette) {
  const QColor window = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  const QColor highlightedText = palette.color(QPalette::HighlightedText);
  const bool dark = window.lightnessF() < 0.5;
  // Mixing towards the text colour darkens on a light palette, lightens on a dark one.
  Colors colors;
  colors.sidebar = mixed(window, text, dark ? 0.04 : 0.03);
  colors.fieldBackground = mixed(window, text, 0.06);
  // Texts also sit on the sidebar and in fields; moving towards the text colour
  // gains contrast on all three backgrounds at once.
  const auto readableEverywhere = [&](const QColor &wanted) {
    QColor color = wanted;
    for (const QColor &background : {window, colors.sidebar, colors.fieldBackground}) {
      color = readable(color, background, text);
    }
    return color;
  };
  colors.secondaryText = readableEverywhere(mixed(text, window, 0.5));
  colors.heading = readableEverywhere(mixed(text, window, 0.3));
  colors.warning = readableEverywhere(dark ? QColor(0xff, 0xc1, 0x07) : QColor(0xc2, 0x6a, 0x00));
  colors.success = readableEverywhere(dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x1e, 0x9e, 0x3e));
  // The highlight darkened (or lightened) until its own text reads on it.
  const QColor awayFromHighlightedText(highlightedText.lightnessF() > 0.5 ? Qt::black : Qt::white);
  colors.selection = readable(flattened(palette.color(QPalette::Highlight), window),
                              highlightedText, awayFromHighlightedText);
  return colors;
}
