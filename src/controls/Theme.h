#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

// The metrics and colours every view uses: one grid for the forms and text
// colours derived from the desktop's palette so that each keeps a readable
// contrast on its background, light palette or dark.
class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Between a control and the note or control under it.
  Q_PROPERTY(int spacing MEMBER spacing CONSTANT)
  // Between the sections of a form.
  Q_PROPERTY(int sectionSpacing MEMBER sectionSpacing CONSTANT)
  // Between a form and the edges of its column.
  Q_PROPERTY(int formMargin MEMBER formMargin CONSTANT)
  // The widest a form grows; wider columns centre it.
  Q_PROPERTY(int formMaxWidth MEMBER formMaxWidth CONSTANT)
  // Text fields, numeric fields and pickers share this height.
  Q_PROPERTY(int controlHeight MEMBER controlHeight CONSTANT)
  // The sidebar's title band and the screens' headers share this height.
  Q_PROPERTY(int headerHeight MEMBER headerHeight CONSTANT)
  // The narrowest a form lays out; narrower columns scroll it sideways.
  Q_PROPERTY(int formMinWidth MEMBER formMinWidth CONSTANT)
  // The left edge of the sidebar's title, icons and texts.
  Q_PROPERTY(int sidebarInset MEMBER sidebarInset CONSTANT)
  Q_PROPERTY(int radius MEMBER radius CONSTANT)
  Q_PROPERTY(int iconSize MEMBER iconSize CONSTANT)
  Q_PROPERTY(int noteFontSize MEMBER noteFontSize CONSTANT)
  // Buttons that Tab reaches on every platform (Qt.StrongFocus). The views take
  // it from here: the first lookup of one of Qt's enumerations in a view's
  // script builds the table of all of them, some 6 million instructions before
  // the first frame, so the views name alignments through Text's equal ones.
  Q_PROPERTY(int tabFocus MEMBER tabFocus CONSTANT)

  Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY colorsChanged)
  Q_PROPERTY(QColor heading READ heading NOTIFY colorsChanged)
  Q_PROPERTY(QColor warning READ warning NOTIFY colorsChanged)
  Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
  Q_PROPERTY(QColor selection READ selection NOTIFY colorsChanged)
  Q_PROPERTY(QColor sidebar READ sidebar NOTIFY colorsChanged)
  Q_PROPERTY(QColor fieldBackground READ fieldBackground NOTIFY colorsChanged)

public:
  static constexpr double minimumContrast = 4.5;

  // The colours derived from one palette; each text colour meets
  // minimumContrast on the background it is drawn on.
  struct Colors {
    QColor secondaryText; // notes and labels on the window
    QColor heading;       // section headings on the window
    QColor warning;       // warning symbols and texts on the window
    QColor success;       // finished steps on the window
    QColor selection;     // behind highlightedText: selected segments and rows
    QColor sidebar;       // the sidebar's background, under windowText
    QColor fieldBackground;
  };

  explicit Theme(QObject *parent = nullptr);

  static Colors colorsFor(const QPalette &palette);
  // The WCAG contrast ratio of two opaque colours, 1 to 21.
  static double contrastRatio(const QColor &first, const QColor &second);
  // `wanted` moved towards `strongest` only as far as it takes to reach
  // `minimum` against `background`.
  static QColor readable(const QColor &wanted, const QColor &background, const QColor &strongest,
                         double minimum = minimumContrast);

  QColor secondaryText() const { return m_colors.secondaryText; }
  QColor heading() const { return m_colors.heading; }
  QColor warning() const { return m_colors.warning; }
  QColor success() const { return m_colors.success; }
  QColor selection() const { return m_colors.selection; }
  QColor sidebar() const { return m_colors.sidebar; }
  QColor fieldBackground() const { return m_colors.fieldBackground; }

  const int spacing = 8;
  const int sectionSpacing = 18;
  const int formMargin = 20;
  const int formMaxWidth = 520;
  const int controlHeight = 32;
  const int headerHeight = 44;
  const int formMinWidth = 340;
  const int sidebarInset = 12;
  const int radius = 6;
  const int iconSize = 16;
  const int noteFontSize = 12;
  const int tabFocus = Qt::StrongFocus;

signals:
  void colorsChanged();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  Colors m_colors;
};
