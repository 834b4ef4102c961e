#include "leap_desktop/analysis_panel.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>

#include "leap_desktop/figure_text.hpp"
#include "leap_desktop/result_lines.hpp"

namespace leap_desktop {
namespace {

const QString DASH = QStringLiteral("\u2014");

QLabel* value_label(AnalysisPanel* panel, const char* name) {
  return panel->findChild<QLabel*>(QString::fromLatin1(name));
}

}  // namespace

AnalysisPanel::AnalysisPanel(QWidget* parent) : QWidget(parent) {
  title_ = new QLabel;
  title_->setObjectName(QStringLiteral("analysisTitle"));
  title_->setWordWrap(true);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(16);
  grid_->setColumnStretch(1, 1);
  add_row("analysisDelta", "Delta",
          "Shares of stock the position moves like: its dollar change for a $1 rise in the stock.");
  add_row("analysisGamma", "Gamma", "How many shares the delta gains for a $1 rise in the stock.");
  add_row("analysisTheta", "Theta",
          "What the position loses in a calendar day with the stock and volatility unchanged.");
  add_row("analysisVega", "Vega",
          "What the position gains when implied volatility rises by one point.");
  add_row("analysisProbabilityOfProfit", "Probability of profit",
          "The model's chance that the stock ends above the breakeven at expiry.");
  for (std::size_t i = 0; i < leap::TARGET_GAINS.size(); ++i) {
    const QString gain = QString::number(leap::TARGET_GAINS[i]);
    add_row(qPrintable("analysisTarget" + QString::number(i)), "Chance of +" + gain + " %",
            "The model's chance that the stock ends at least " + gain +
                " % above today's price at expiry.");
  }
  add_row("analysisModelValue", "Model value",
          "The model's value of the call per share next to the premium paid; above it, the call "
          "is cheap by the model.");
  add_row("analysisExpectedProfit", "Expected profit",
          "The position's average profit at expiry over the model's spread of stock prices.");
  add_row("analysisExtrinsicPerMonth", "Time value per month",
          "The premium above the intrinsic value, spread over the months to expiry.");
  add_row("analysisBreakevenMove", "Breakeven move",
          "How far the stock must rise by expiry for the position to break even.");
  add_row("analysisLeverage", "Leverage",
          "Dollars of stock exposure the position carries for each dollar paid.");

  notes_ = new QLabel;
  notes_->setObjectName(QStringLiteral("analysisNotes"));
  notes_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addLayout(grid_);
  layout->addWidget(notes_);
  layout->addStretch(1);
  clear();
}

QLabel* AnalysisPanel::add_row(const QString& name, const QString& label, const QString& tip) {
  auto* caption = new QLabel(label);
  caption->setToolTip(tip);
  auto* value = new QLabel;
  value->setObjectName(name);
  value->setToolTip(tip);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid_->addWidget(caption, rows_, 0);
  grid_->addWidget(value, rows_, 1);
  ++rows_;
  return value;
}

void AnalysisPanel::clear() {
  analysis_.reset();
  title_->setText(QStringLiteral("Calculate a position to see how it behaves."));
  for (auto* value :
       findChildren<QLabel*>(QRegularExpression(QStringLiteral("^analysis(?!Title|Notes)")))) {
    value->setText(DASH);
  }
  notes_->hide();
}

void AnalysisPanel::set_setup(const leap::LeapSetup& setup) {
  const auto a = leap::analyze_setup(setup);
  analysis_ = a;
  title_->setText(setup_line(setup));
  value_label(this, "analysisDelta")->setText(number_text(a.delta, 1) + " shares");
  value_label(this, "analysisGamma")->setText(number_text(a.gamma, 2) + " shares per $1");
  value_label(this, "analysisTheta")->setText(money_text(a.theta_per_day, true) + " per day");
  value_label(this, "analysisVega")
      ->setText(money_text(a.vega_per_point, true) + " per point of volatility");
  value_label(this, "analysisProbabilityOfProfit")
      ->setText(percent_text(a.probability_of_profit * 100.0));
  for (std::size_t i = 0; i < leap::TARGET_GAINS.size(); ++i) {
    auto* label = findChild<QLabel*>("analysisTarget" + QString::number(i));
    if (i >= a.probability_at_targets.size()) {
      label->setText(DASH);
      continue;
    }
    QString text = percent_text(a.probability_at_targets[i] * 100.0);
    if (i < setup.target_profits.size()) {
      text += " (stock at " + money_text(setup.target_profits[i].target_price) + ")";
    }
    label->setText(text);
  }
  value_label(this, "analysisModelValue")
      ->setText(money_text(a.model_value) + " per share vs " + money_text(setup.premium) +
                " premium, a difference of " + money_text(a.model_edge, true));
  value_label(this, "analysisExpectedProfit")->setText(money_text(a.expected_profit, true));
  value_label(this, "analysisExtrinsicPerMonth")
      ->setText(money_text(a.extrinsic_per_month) + " per month");
  value_label(this, "analysisBreakevenMove")->setText(percent_text(a.breakeven_move_pct, 1, true));
  value_label(this, "analysisLeverage")->setText(number_text(a.leverage, 1) + "\u00d7");

  QStringList notes;
  for (const auto& note : a.notes) notes << QString::fromStdString(note);
  notes_->setText(notes.join('\n'));
  notes_->setVisible(!notes.isEmpty());
}

QString AnalysisPanel::report_text() const {
  if (!analysis_) return {};
  QStringList lines{title_->text()};
  for (int row = 0; row < rows_; ++row) {
    const auto* caption = qobject_cast<QLabel*>(grid_->itemAtPosition(row, 0)->widget());
    const auto* value = qobject_cast<QLabel*>(grid_->itemAtPosition(row, 1)->widget());
    lines << caption->text() + ": " + value->text();
  }
  if (!notes_->text().isEmpty()) lines << notes_->text();
  return lines.join('\n');
}

}  // namespace leap_desktop
