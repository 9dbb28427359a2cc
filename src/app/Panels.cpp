/*
 * One constant table drives the lookups here: each row ties an enum value to its text, symbol and
 * screen file. The order of the rows is the order rows() returns, and the first row is also the
 * fallback of screen(). Texts are stored untranslated and looked up when rows() runs, so a
 * translator has to be installed before that call.
 */
#include "Panels.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QVariantMap>

namespace {

struct PanelRow {
  Panels::Panel panel;
  const char *text; // translatable, in the context "Panels"
  const char *symbol;
  const char *screen;
};

constexpr PanelRow panelRows[] = {
    {Panels::Panel::model, QT_TRANSLATE_NOOP("Panels", "Model"), "shippingbox",
     "ConvertModelView.qml"},
    {Panels::Panel::adapter, QT_TRANSLATE_NOOP("Panels", "T2IAdapter"), "slider.horizontal.3",
     "ConvertT2IAdapterView.qml"},
    {Panels::Panel::controlNet, QT_TRANSLATE_NOOP("Panels", "ControlNet"),
     "point.topleft.down.to.point.bottomright.curvepath", "ConvertControlNetView.qml"},
    {Panels::Panel::log, QT_TRANSLATE_NOOP("Panels", "Log"), "doc.text.below.ecg", "LogView.qml"},
};

} // namespace

QString Panels::key(Panel panel) {
  // The key is the enumerator's own name, Panel::controlNet giving "controlNet", so renaming an
  // enumerator changes the key.
  return QString::fromLatin1(QMetaEnum::fromType<Panel>().valueToKey(int(panel)));
}

QString Panels::screen(const QString &panel) {
  for (const PanelRow &row : panelRows) {
    if (key(row.panel) == panel) {
      return QString::fromLatin1(row.screen);
    }
  }
  // main.cpp relies on this: it passes a null string to get the first screen,
  // "ConvertModelView.qml".
  return QString::fromLatin1(panelRows[0].screen);
}

QVariantList Panels::rows() {
  QVariantList rows;
  for (const PanelRow &row : panelRows) {
    rows.append(
        QVariantMap{{QStringLiteral("panel"), key(row.panel)},
                    {QStringLiteral("text"), QCoreApplication::translate("Panels", row.text)},
                    {QStringLiteral("symbol"), QString::fromLatin1(row.symbol)},
                    {QStringLiteral("screen"), QString::fromLatin1(row.screen)}});
  }
  return rows;
}
