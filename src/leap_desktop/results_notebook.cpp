/*
 * Assembles the four result tabs and passes the outcome of a calculation on to them. The
 * constructor builds the pages and wires the chart and analysis tabs together: the what-if date
 * goes from chart to analysis, the dividend yield from analysis to chart. After that,
 * calculation_started, calculation_succeeded and calculation_failed move the setup line and the
 * stale-result warning through their states. The report and the chart arrive separately, through
 * set_summary and show_chart.
 */
#include "leap_desktop/results_notebook.hpp"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include "leap_desktop/analysis_panel.hpp"
#include "leap_desktop/chart_tab.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/grid_export.hpp"
#include "leap_desktop/result_lines.hpp"
#include "leap_desktop/status_line.hpp"
#include "leap_desktop/styles.hpp"

namespace leap_desktop {
namespace {

// How long "Copied" stands beside "Copy report".
constexpr int COPIED_NOTE_MS = 2500;

// The frame has no parent yet; addTab hands it to the tab widget. The object name lets a style
// sheet or findChild reach the page.
QFrame* tab_page(const char* name) {
  auto* page = new QFrame;
  page->setObjectName(QString::fromLatin1(name));
  set_style_name(page, "CardAlt");
  return page;
}

}  // namespace

// The order of the steps matters beyond the order of the tabs: the connections need both
// chart_tab_ and analysis_, so they come after make_analysis_tab. The branding and the compare
// callback are moved on and must not be used here afterwards.
ResultsNotebook::ResultsNotebook(
    std::string branding,
    std::function<leap::LeapComparison(const std::string& symbol,
                                       const leap::CompareOptions& options)>
        compare,
    QWidget* parent)
    : QTabWidget(parent) {
  setObjectName(QStringLiteral("notebook"));
  set_style_name(this, "Modern");
  addTab(make_summary_tab(), QStringLiteral("Setup summary"));
  QFrame* chart_page = tab_page("chart_tab");
  chart_tab_ = new ChartTab(std::move(branding));
  auto* chart_layout = new QVBoxLayout(chart_page);
  chart_layout->setContentsMargins(12, 12, 12, 12);
  chart_layout->addWidget(chart_tab_);
  addTab(chart_page, QStringLiteral("Profit / loss chart"));
  addTab(make_analysis_tab(), QStringLiteral("Analysis"));
  // The what-if date of the chart tab adds its curve to the payoff chart.
  connect(chart_tab_, &ChartTab::whatIfChanged, analysis_,
          [this](const leap_chart::WhatIf& changed) {
            // The date is passed on even when it is empty, so switching the date line off reaches
            // the analysis too.
            analysis_->set_what_if_date(changed.date_line);
          });
  // One model: the what-if prices with the yield entered on the Analysis tab.
  if (auto* yield =
          analysis_->findChild<QDoubleSpinBox*>(QStringLiteral("analysis_dividend_yield"))) {
    connect(yield, &QDoubleSpinBox::valueChanged, chart_tab_, &ChartTab::set_dividend_yield);
    // valueChanged reports later edits only, so the starting yield has to be handed over once by
    // hand.
    chart_tab_->set_dividend_yield(yield->value());
  }
  addTab(make_compare_tab(std::move(compare)), QStringLiteral("Compare LEAPs"));
}

QWidget* ResultsNotebook::make_compare_tab(
    std::function<leap::LeapComparison(const std::string&, const leap::CompareOptions&)> compare) {
  QFrame* page = tab_page("compare_tab");
  compare_ = new CompareLeapsTab(std::move(compare));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(compare_);
  return page;
}

QWidget* ResultsNotebook::make_analysis_tab() {
  QFrame* page = tab_page("analysis_tab");
  analysis_ = new AnalysisPanel;
  analysis_stale_line_ = new StatusLine;
  analysis_stale_line_->setObjectName(QStringLiteral("analysis_stale_line"));
  set_style_name(analysis_stale_line_, "Warning");
  // Hidden until a calculation fails while an older analysis is on show.
  analysis_stale_line_->hide();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(analysis_stale_line_);
  layout->addWidget(analysis_);
  return page;
}

QWidget* ResultsNotebook::make_summary_tab() {
  QFrame* page = tab_page("summary_tab");
  summary_text_ = new QPlainTextEdit;
  summary_text_->setObjectName(QStringLiteral("summary_text"));
  summary_text_->setReadOnly(true);
  summary_text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  summary_text_->setWordWrapMode(QTextOption::WordWrap);
  summary_text_->document()->setDocumentMargin(12);
  // With the bar always there, the wrap width stays the same when a report grows past the visible
  // height.
  summary_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  summary_text_->verticalScrollBar()->setObjectName(QStringLiteral("summary_scroll"));

  copy_button_ = new QPushButton(QStringLiteral("Copy report"));
  copy_button_->setObjectName(QStringLiteral("copy_report_button"));
  copy_button_->setToolTip(QStringLiteral("Put the report on the clipboard as plain text."));
  set_style_name(copy_button_, "Secondary");
  // The report starts empty; the textChanged handler below enables the button once there is
  // something to copy, and disables it again when the text is cleared.
  copy_button_->setEnabled(false);
  copied_note_ = new QLabel(QStringLiteral("Copied"));
  copied_note_->setObjectName(QStringLiteral("copy_report_note"));
  set_style_name(copied_note_, "Note");
  copied_note_->hide();
  // The timer belongs to the label it hides, so the two are destroyed together.
  auto* note_timer = new QTimer(copied_note_);
  note_timer->setSingleShot(true);
  note_timer->setInterval(COPIED_NOTE_MS);
  connect(note_timer, &QTimer::timeout, copied_note_, &QWidget::hide);
  connect(copy_button_, &QPushButton::clicked, this, [this, note_timer] {
    copy_report(summary());
    copied_note_->show();
    // Starting a running timer restarts it, so after a second click the note stays for the full
    // 2500 ms again.
    note_timer->start();
  });
  connect(summary_text_, &QPlainTextEdit::textChanged, this,
          [this] { copy_button_->setEnabled(!summary_text_->document()->isEmpty()); });

  summary_setup_line_ = new StatusLine;
  summary_setup_line_->setObjectName(QStringLiteral("summary_setup_line"));
  set_style_name(summary_setup_line_, "Setup");

  auto* foot = new QHBoxLayout;
  foot->setContentsMargins(0, 8, 0, 0);
  // The stretch pushes the note and the button to the right edge. As the note stands left of the
  // button, showing it does not move the button.
  foot->addStretch(1);
  foot->addWidget(copied_note_);
  foot->addSpacing(8);
  foot->addWidget(copy_button_);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(0);
  layout->addWidget(summary_setup_line_);
  layout->addSpacing(6);
  layout->addWidget(summary_text_, 1);
  layout->addLayout(foot);
  return page;
}

// Replacing the text fires textChanged, which also updates the copy button.
void ResultsNotebook::set_summary(const QString& text) {
  summary_text_->setPlainText(text);
}

QString ResultsNotebook::summary() const {
  return summary_text_->toPlainText();
}

void ResultsNotebook::show_chart(std::vector<std::uint8_t> png, const leap::LeapSetup& setup) {
  chart_tab_->show_chart(std::move(png), setup);
  // The tab widget knows the surrounding frame as its page, not the ChartTab inside it, so the
  // parent has to be named here.
  setCurrentWidget(chart_tab_->parentWidget());
}

// A caller that copies the shared pointer keeps these bytes alive even after another chart is
// shown.
const std::shared_ptr<const std::vector<std::uint8_t>>& ResultsNotebook::chart_bytes() const {
  return chart_tab_->chart_bytes();
}

// Changes the setup line alone; the report, the chart and the analysis stay as they are while the
// calculation runs.
void ResultsNotebook::calculation_started(const QString& request) {
  summary_setup_line_->set_full_text(request);
}

// Replaces the request text with the calculated setup and takes down a warning left by an earlier
// failure.
void ResultsNotebook::calculation_succeeded(const leap::LeapSetup& setup) {
  summary_setup_line_->set_full_text(setup_line(setup));
  analysis_->set_setup(setup);
  analysis_stale_line_->hide();
}

void ResultsNotebook::calculation_failed(const QString& reason) {
  chart_tab_->show_failure(reason);
  // Without an earlier analysis there is nothing outdated to warn about, so only the chart tab
  // reports the failure.
  if (!analysis_->analysis()) return;
  analysis_stale_line_->set_full_text(stale_result_line(reason));
  analysis_stale_line_->show();
}

}  // namespace leap_desktop
