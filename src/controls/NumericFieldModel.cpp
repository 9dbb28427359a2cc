/*
 * Announces new text before followText() runs, and ignores unchanged text.
 */
#include "NumericFieldModel.h"

void NumericFieldModel::setText(const QString &text) {
  if (text == m_text) {
    return;
  }
  m_text = text;
  emit textChanged();
  followText();
}
