// The window's regions: header, the left column, the results notebook and the footer.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <leap/leap.hpp>

#include "leap_desktop/chart_tab.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/left_column.hpp"
#include "leap_desktop/messages.hpp"
#include "leap_desktop/results_notebook.hpp"
#include "leap_desktop/styled_widgets.hpp"

namespace leap_desktop {
namespace {

// The titles stand on the left and the brand on the right; the stretch between them takes the
// spare width.
QWidget* make_header() {
  QFrame* header = styled_frame("header", "Header");
  QFrame* title_stack = styled_frame("title_stack", "Header");
  QVBoxLayout* titles = column_in(title_stack);
  // The length goes with the pointer, so the text does not have to end in a null character.
  titles->addWidget(styled_label(QString::fromUtf8(APP_TITLE.data(), APP_TITLE.size()), "Title"), 0,
                    Qt::AlignLeft);
  titles->addSpacing(2);
  titles->addWidget(
      styled_label(QStringLiteral("LONG CALL STRATEGY LAB  \u2022  LIVE OPTIONS DATA"), "Subtitle"),
      0, Qt::AlignLeft);
  QLabel* brand = styled_label(QString::fromUtf8(BRAND.data(), BRAND.size()), "Brand");
  brand->setObjectName(QStringLiteral("brand_label"));

  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(24, 18, 24, 16);
  row->setSpacing(0);
  row->addWidget(title_stack);
  row->addStretch(1);
  row->addWidget(brand, 0, Qt::AlignRight | Qt::AlignVCenter);
  return header;
}

constexpr int kControlsColumnMinimum = 455;
constexpr int kControlsGap = 9;  // between the controls and the results card

// The controls at their natural height, scrolled where the window is shorter than that: with
// the fonts of some systems they need a little more than the smallest window has.
QScrollArea* scrolling(QWidget* controls) {
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("controls_scroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidget(controls);
  // The window's own background shows through, as around the other frames.
  area->viewport()->setAutoFillBackground(false);
  controls->setAutoFillBackground(false);
  // As wide as the controls ask (the column's 455 pixels at least, with its 9-pixel gap), and
  // no wider: the results take the rest.
  area->setFixedWidth(
      std::max(kControlsColumnMinimum - kControlsGap,
               controls->sizeHint().width() + area->verticalScrollBar()->sizeHint().width()));
  return area;
}

QWidget* make_footer() {
  QLabel* footer =
      styled_label(QString::fromUtf8(leap::EDUCATIONAL_NOTE.data(),
                                     static_cast<qsizetype>(leap::EDUCATIONAL_NOTE.size())) +
                       QStringLiteral(" Estimates can differ from actual option prices."),
                   "Footer");
  footer->setObjectName(QStringLiteral("footer"));
  footer->setAlignment(Qt::AlignCenter);
  return footer;
}

}  // namespace

void LeapDesktopApp::build_ui() {
  auto* central = new QWidget;
  central->setObjectName(QStringLiteral("central"));
  setCentralWidget(central);

  auto* separator = new QFrame;
  separator->setObjectName(QStringLiteral("separator"));
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);

  // The body: controls on the left at their natural width, results taking all the spare width
  // and height.
  QFrame* body = styled_frame("body", "App");
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  grid->setColumnMinimumWidth(0, kControlsColumnMinimum);
  auto* controls_cell = new QHBoxLayout;
  controls_cell->setContentsMargins(0, 0, kControlsGap, 0);
  left_ = new LeftColumn;
  controls_cell->addWidget(scrolling(left_));
  connect_left_column();
  grid->addLayout(controls_cell, 0, 0);
  QFrame* results_card = styled_frame("results", "Card");
  results_ = new ResultsNotebook(
      std::string(BRAND), [compare = core_calls_.compare_leaps](
                              const std::string& symbol, const leap::CompareOptions& options) {
        return compare(symbol, options);
      });
  column_in(results_card, 14)->addWidget(results_);
  results_->chart_tab()->set_saving(dialogs_, [this] { return symbol_; });
  connect(results_, &QTabWidget::currentChanged, this, &LeapDesktopApp::compare_if_shown);
  connect(results_->compare_tab(), &CompareLeapsTab::callChosen, this,
          &LeapDesktopApp::choose_call);
  auto* results_cell = new QHBoxLayout;
  results_cell->setContentsMargins(9, 0, 0, 0);
  results_cell->addWidget(results_card);
  grid->addLayout(results_cell, 0, 1);

  QVBoxLayout* window = column_in(central);
  window->addWidget(make_header());
  window->addWidget(separator);
  auto* body_cell = new QVBoxLayout;
  body_cell->setContentsMargins(18, 18, 18, 18);
  body_cell->addWidget(body);
  window->addLayout(body_cell, 1);
  window->addWidget(make_footer());
  window->addSpacing(10);
}

void LeapDesktopApp::connect_left_column() {
  connect(left_, &LeftColumn::loadRequested, this, &LeapDesktopApp::load_ticker);
  connect(left_, &LeftColumn::expirationChosen, this, &LeapDesktopApp::load_expiration);
  connect(left_, &LeftColumn::callSelected, this, &LeapDesktopApp::contract_selected);
  connect(left_, &LeftColumn::calculateRequested, this, &LeapDesktopApp::calculate);
  connect(left_, &LeftColumn::countRejected, this,
          [this] { _show_error(invalid_contracts_title(), invalid_contracts_text()); });
}

}  // namespace leap_desktop
