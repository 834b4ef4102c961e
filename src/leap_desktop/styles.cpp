#include "leap_desktop/styles.hpp"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

namespace leap_desktop {

void set_style_name(QWidget* widget, const char* style) {
  // Qt evaluates property selectors when it polishes a widget, so set the name before the widget
  // is first shown; a later change needs a re-polish to become visible.
  widget->setProperty(STYLE_PROPERTY, QString::fromLatin1(style));
}

QString window_style_sheet() {
  // One typeface for the whole window: what no style below names (the analysis, the comparison,
  // the what-if row) takes the family here and keeps its own size and weight. A font set on the
  // window itself would not reach widgets under a style sheet.
  return QStringLiteral(R"(
QWidget { font-family: "Segoe UI"; }
QMainWindow { background-color: #f0f0f0; }
QLabel[leapStyle="Title"] { font: bold 20pt "Segoe UI"; }
QLabel[leapStyle="Subtitle"] { font: 9pt "Segoe UI"; }
QLabel[leapStyle="Brand"] { font: bold 10pt "Segoe UI"; }
QLabel[leapStyle="Section"] { font: bold 11pt "Segoe UI"; }
QLabel[leapStyle="Hint"] { font: 9pt "Segoe UI"; }
QLabel[leapStyle="Price"] { font: bold 13pt "Segoe UI"; padding: 4px; }
QLabel[leapStyle="Action"] { font: bold 10pt "Segoe UI"; }
QLabel[leapStyle="Muted"] { font: 9pt "Segoe UI"; }
QLabel[leapStyle="Footer"] { font: 9pt "Segoe UI"; }
QLabel[leapStyle="Setup"] { font: bold 9pt "Segoe UI"; }
QLabel[leapStyle="Warning"] { font: 9pt "Segoe UI"; color: #9a3412; }
QLabel[leapStyle="Note"] { font: 9pt "Segoe UI"; color: #166534; }
QPushButton[leapStyle="Accent"] { font: bold 10pt "Segoe UI"; padding: 8px; }
QPushButton[leapStyle="Secondary"] { font: 9pt "Segoe UI"; padding: 5px; }
QLineEdit[leapStyle="Modern"] { padding: 5px; }
QComboBox[leapStyle="Modern"] { padding: 4px; }
QTreeView { font: 9pt "Segoe UI"; }
QTreeView QHeaderView { font: bold 9pt "Segoe UI"; }
QTreeView QHeaderView::section { padding: 0px 6px; }
QTabWidget[leapStyle="Modern"] > QTabBar { font: 10pt "Segoe UI"; }
QTabWidget[leapStyle="Modern"] > QTabBar::tab { padding: 6px 12px; }
QLineEdit#ticker_entry { font: bold 12pt "Segoe UI"; }
QComboBox#expiration_combo { font: 10pt "Segoe UI"; }
QLineEdit#contracts_entry { font: 11pt "Segoe UI"; }
QPlainTextEdit#summary_text { font: 10pt "Segoe UI"; }
)");
}

QString widget_style_name() {
  const QString native = QStringLiteral("windowsvista");
  // Qt offers the Windows style only where its plugin is present, whereas Fusion is built into Qt
  // Widgets and so can serve as the fallback.
  return QStyleFactory::keys().contains(native, Qt::CaseInsensitive) ? native
                                                                     : QStringLiteral("Fusion");
}

void configure_style(QWidget& window) {
  // Segoe UI is a Windows font. Elsewhere Liberation Sans stands in (narrower and a little
  // shorter than the usual fallback, DejaVu Sans, so the controls keep the room they were
  // laid out in); where neither is installed, Qt's own fallback.
  const QString segoe = QStringLiteral("Segoe UI");
  if (!QFontDatabase::hasFamily(segoe)) {
    // The sheet can go on naming Segoe UI everywhere, as Qt looks up the substitute when it
    // resolves the family.
    QFont::insertSubstitutions(segoe, {QStringLiteral("Liberation Sans")});
  }
  // The style applies to the whole application, the sheet only to this window and its descendants.
  QApplication::setStyle(widget_style_name());
  window.setStyleSheet(window_style_sheet());
}

}  // namespace leap_desktop
