#include "Panels.h"

#include <QMetaEnum>
#include <QVariantMap>

namespace {

struct PanelRow {
  Panels::Panel panel;
  const char *text;
  const char *symbol;
};

constexpr PanelRow panelRows[] = {
    {Panels::Panel::model, "Model", "shippingbox"},
    {Panels::Panel::adapter, "T2IAdapter", "cube.transparent"},
    {Panels::Panel::controlNet, "ControlNet", "cube.transparent"},
    {Panels::Panel::log, "Log", "doc.text.below.ecg"},
};

} // namespace

QString Panels::key(Panel panel) {
  return QString::fromLatin1(QMetaEnum::fromType<Panel>().valueToKey(int(panel)));
}

QList<Panels::Panel> Panels::all() {
  QList<Panel> panels;
  for (const PanelRow &row : panelRows) {
    panels.append(row.panel);
  }
  return panels;
}

QVariantList Panels::rows() {
  QVariantList rows;
  for (const PanelRow &row : panelRows) {
    rows.append(QVariantMap{{QStringLiteral("panel"), key(row.panel)},
                            {QStringLiteral("text"), QString::fromLatin1(row.text)},
                            {QStringLiteral("symbol"), QString::fromLatin1(row.symbol)}});
  }
  return rows;
}
