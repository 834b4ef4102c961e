#include "leap_desktop/results_notebook.hpp"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include "leap_desktop/analysis_panel.hpp"
#include "leap_desktop/chart_view_widget.hpp"
#include "leap_desktop/styles.hpp"

namespace leap_desktop {
namespace {

QFrame* tab_page(const char* name) {
  auto* page = new QFrame;
  page->setObjectName(QString::fromLatin1(name));
  set_style_name(page, "CardAlt");
  return page;
}

}  // namespace

ResultsNotebook::ResultsNotebook(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("notebook"));
  set_style_name(this, "Modern");
  addTab(make_summary_tab(), QStringLiteral("Setup summary"));
  addTab(make_chart_tab(), QStringLiteral("Profit / loss chart"));
  addTab(make_analysis_tab(), QStringLiteral("Analysis"));
}

QWidget* ResultsNotebook::make_analysis_tab() {
  QFrame* page = tab_page("analysis_tab");
  analysis_ = new AnalysisPanel;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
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
  summary_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  summary_text_->verticalScrollBar()->setObjectName(QStringLiteral("summary_scroll"));

  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(summary_text_);
  return page;
}

QWidget* ResultsNotebook::make_chart_tab() {
  QFrame* page = tab_page("chart_tab");
  auto* actions = new QFrame;
  actions->setObjectName(QStringLiteral("chart_actions"));
  set_style_name(actions, "CardAlt");
  chart_status_ = new QLabel(QStringLiteral("Calculate a contract to generate the chart."));
  chart_status_->setObjectName(QStringLiteral("chart_status"));
  set_style_name(chart_status_, "Muted");
  save_button_ = new QPushButton(QStringLiteral("Save chart"));
  save_button_->setObjectName(QStringLiteral("save_button"));
  set_style_name(save_button_, "Secondary");
  save_button_->setEnabled(false);
  connect(save_button_, &QPushButton::clicked, this, &ResultsNotebook::save_requested);
  auto* actions_row = new QHBoxLayout(actions);
  actions_row->setContentsMargins(0, 0, 0, 0);
  actions_row->addWidget(chart_status_);
  actions_row->addStretch(1);
  actions_row->addWidget(save_button_);

  chart_view_ = new ChartView;
  chart_view_->setObjectName(QStringLiteral("chart_label"));

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(0);
  layout->addWidget(actions);
  layout->addSpacing(8);
  layout->addWidget(chart_view_, 1);
  return page;
}

void ResultsNotebook::set_summary(const QString& text) {
  summary_text_->setPlainText(text);
}

QString ResultsNotebook::summary() const {
  return summary_text_->toPlainText();
}

void ResultsNotebook::show_chart(std::vector<std::uint8_t> png) {
  chart_view_->set_chart(std::move(png));
  chart_status_->setText(QStringLiteral("Estimated P/L by stock price and date"));
  save_button_->setEnabled(true);
  setCurrentWidget(chart_view_->parentWidget());
}

const std::optional<std::vector<std::uint8_t>>& ResultsNotebook::chart_bytes() const {
  return chart_view_->chart();
}

}  // namespace leap_desktop
