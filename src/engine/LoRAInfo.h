#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

// One LoRA to merge into a model conversion.
struct LoRAInfo {
  QUrl url;
  double ratio = 1.0;

  // Two entries for the same file share an identity whatever their ratios.
  QUrl id() const { return url; }
  // "<plain path>:<ratio with two decimals>", e.g. "/tmp/a.safetensors:0.50",
  // with a full stop as decimal separator whatever the locale.
  QString commandLineForm() const;

  bool operator==(const LoRAInfo &other) const = default;
};

size_t qHash(const LoRAInfo &info, size_t seed = 0) noexcept;
