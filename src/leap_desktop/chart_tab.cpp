/*
 * Shows the calculated profit chart with a row of actions above it, and saves the picture or its
 * grid to a file. The view holds the chart, its setup and the what-if on show, and the tab reads
 * them back from there rather than keeping copies. Changes to the what-if controls, their toggle
 * or the dividend yield all go through apply_what_if, which passes them to the view and announces
 * them. Saving needs set_saving to have been called and a chart to be on show; a what-if picture
 * is drawn in the background and comes back through the mailbox.
 */
#include "leap_desktop/chart_tab.hpp"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "leap_desktop/background_job.hpp"
#include "leap_desktop/dialogs.hpp"
#include "leap_desktop/file_saving.hpp"
#include "leap_desktop/grid_export.hpp"
#include "leap_desktop/messages.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/result_lines.hpp"
#include "leap_desktop/status_line.hpp"
#include "leap_desktop/styles.hpp"
#include "leap_desktop/what_if_controls.hpp"

namespace leap_desktop {

// The member takes a copy of the branding because the string itself is moved into the view further
// down. save_chart draws what-if pictures with that copy.
ChartTab::ChartTab(std::string branding, QWidget* parent)
    : QWidget(parent), branding_(branding), mailbox_(std::make_shared<CompletionMailbox>(this)) {
  setup_line_ = new StatusLine;
  setup_line_->setObjectName(QStringLiteral("chart_setup_line"));
  set_style_name(setup_line_, "Setup");
  stale_line_ = new StatusLine;
  stale_line_->setObjectName(QStringLiteral("chart_stale_line"));
  set_style_name(stale_line_, "Warning");
  stale_line_->hide();

  what_if_ = new WhatIfControls;
  what_if_->setObjectName(QStringLiteral("chart_what_if_row"));
  what_if_->hide();
  view_ = new ProfitChartView(std::move(branding));
  view_->setObjectName(QStringLiteral("chart_label"));
  connect(what_if_, &WhatIfControls::whatIfChanged, this, &ChartTab::apply_what_if);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(make_actions());
  layout->addSpacing(2);
  layout->addWidget(setup_line_);
  layout->addWidget(stale_line_);
  layout->addSpacing(2);
  layout->addWidget(what_if_);
  // The only widget with a stretch factor, so the chart takes the spare height.
  layout->addWidget(view_, 1);
}

// Creates the status label, the saved note and the three buttons that other methods use later. The
// buttons start disabled, and show_chart enables them once there is a chart to act on.
QWidget* ChartTab::make_actions() {
  auto* actions = new QFrame;
  actions->setObjectName(QStringLiteral("chart_actions"));
  set_style_name(actions, "CardAlt");
  status_ = new QLabel(QStringLiteral("Calculate a contract to generate the chart."));
  status_->setObjectName(QStringLiteral("chart_status"));
  set_style_name(status_, "Muted");
  // In a narrow window the status wraps, rather than the buttons losing their room.
  status_->setWordWrap(true);

  what_if_toggle_ = new QPushButton(QStringLiteral("What if\u2026"));
  what_if_toggle_->setObjectName(QStringLiteral("chart_what_if"));
  what_if_toggle_->setToolTip(
      QStringLiteral("Redraw the chart with another implied volatility, or mark a date."));
  set_style_name(what_if_toggle_, "Secondary");
  what_if_toggle_->setCheckable(true);
  what_if_toggle_->setEnabled(false);
  connect(what_if_toggle_, &QPushButton::toggled, this, [this](bool on) {
    what_if_->setVisible(on);
    // Hiding the controls also ends their what-if: what is on show is what they say.
    if (!on) what_if_->reset();
    // Needed in both directions, even when no control has changed: the checked state decides
    // whether the dividend yield counts. If nothing differs in the end, apply_what_if returns
    // before touching the view.
    apply_what_if();
  });

  export_button_ = new QPushButton(QStringLiteral("Export grid as CSV"));
  export_button_->setObjectName(QStringLiteral("export_grid_button"));
  export_button_->setToolTip(
      QStringLiteral("Save the chart's profits (stock price rows by date columns) as a CSV file."));
  set_style_name(export_button_, "Secondary");
  export_button_->setEnabled(false);
  connect(export_button_, &QPushButton::clicked, this, &ChartTab::export_grid);

  saved_note_ = new QLabel;
  saved_note_->setObjectName(QStringLiteral("chart_saved_note"));
  set_style_name(saved_note_, "Muted");
  saved_note_->hide();

  save_button_ = new QPushButton(QStringLiteral("Save chart"));
  save_button_->setObjectName(QStringLiteral("save_button"));
  set_style_name(save_button_, "Secondary");
  save_button_->setEnabled(false);
  connect(save_button_, &QPushButton::clicked, this, &ChartTab::save_chart);

  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(status_, 1);
  row->addWidget(saved_note_);
  row->addSpacing(6);
  row->addWidget(what_if_toggle_);
  row->addSpacing(6);
  row->addWidget(export_button_);
  row->addSpacing(6);
  row->addWidget(save_button_);
  return actions;
}

// The controls and the view get the new setup before apply_what_if runs, since that reads the
// setup back from the view and the what-if from the controls. A warning or saved note about the
// previous chart is taken down on the way.
void ChartTab::show_chart(std::vector<std::uint8_t> png, const leap::LeapSetup& setup) {
  what_if_->set_setup(setup, setup_today(setup));
  view_->set_chart(std::make_shared<const std::vector<std::uint8_t>>(std::move(png)), setup);
  status_->setText(QStringLiteral("Estimated P/L by stock price and date"));
  stale_line_->hide();
  saved_note_->hide();
  apply_what_if();
  save_button_->setEnabled(true);
  export_button_->setEnabled(true);
  what_if_toggle_->setEnabled(true);
}

void ChartTab::show_failure(const QString& reason) {
  if (!view_->chart_bytes()) return;  // nothing earlier on show to be taken for the new one
  // The earlier chart stays on show and can still be saved; this line tells the user that it does
  // not belong to the latest calculation.
  stale_line_->set_full_text(stale_result_line(reason));
  stale_line_->show();
}

const std::shared_ptr<const std::vector<std::uint8_t>>& ChartTab::chart_bytes() const {
  return view_->chart_bytes();
}

const std::optional<leap::LeapSetup>& ChartTab::setup() const {
  return view_->setup();
}

leap_chart::WhatIf ChartTab::what_if() const {
  return view_->what_if();
}

// Works the grid out afresh on each call from the setup and the what-if in the view, so it matches
// the picture on show. Empty until a chart has been shown.
std::optional<leap_chart::ChartGrid> ChartTab::grid_on_show() const {
  if (!setup()) return std::nullopt;
  return leap_chart::profit_chart_grid(*setup(), view_->what_if());
}

void ChartTab::set_dividend_yield(double percent) {
  // Zero or less is stored as no yield at all, so 0 gives an empty value and 1.5 is kept as 1.5.
  // The value is remembered even while the what-if is off, and counts once the toggle is checked.
  dividend_yield_ = percent > 0 ? std::optional<double>(percent) : std::nullopt;
  apply_what_if();
}

void ChartTab::apply_what_if() {
  leap_chart::WhatIf shown = what_if_->what_if();
  // The what-if prices with the Analysis tab's dividend yield; the calculated chart assumes none.
  if (what_if_toggle_->isChecked()) shown.dividend_yield = dividend_yield_;
  // Refreshed before the comparison below, because a new chart can bring another setup with an
  // unchanged what-if.
  if (setup()) {
    setup_line_->set_full_text(setup_line(*setup()) + QStringLiteral("  \u2022  ") +
                               dividend_text(shown.dividend_yield));
  }
  // Stops a repeated call from setting the same what-if again and from sending whatIfChanged when
  // nothing has changed.
  if (shown == view_->what_if()) return;
  view_->set_what_if(shown);
  emit whatIfChanged(shown);
}

// The note has room for the file name only, so the full path goes into the tooltip. The next
// show_chart hides the note again.
void ChartTab::show_saved(const QString& path) {
  saved_note_->setText("Saved " + QFileInfo(path).fileName());
  saved_note_->setToolTip(QDir::toNativeSeparators(path));
  saved_note_->show();
}

// The callback that save_chart gives to run_detached uses this tab, so the mailbox it goes through
// is closed before any member is destroyed.
ChartTab::~ChartTab() {
  mailbox_->close();
}

// Until dialogs are set here, save_chart and export_grid return without doing anything. The symbol
// function may be empty; save_chart tests it before each call.
void ChartTab::set_saving(std::shared_ptr<Dialogs> dialogs, std::function<QString()> file_symbol) {
  dialogs_ = std::move(dialogs);
  file_symbol_ = std::move(file_symbol);
}

void ChartTab::save_chart() {
  if (!dialogs_ || !chart_bytes() || chart_bytes()->empty()) return;
  // The calculated chart keeps its established name, after the latest ticker load; a what-if
  // picture is another file, named after the setup and the what-if as its CSV is.
  QString suggested = (file_symbol_ ? file_symbol_() : QString()) + "-leap-profit-chart.png";
  if (!what_if().is_none()) {
    // A copy, so that a missing symbol can be filled in for the file name without altering the
    // setup that is drawn.
    leap::LeapSetup named = *setup();
    if (named.symbol.empty() && file_symbol_) named.symbol = file_symbol_().toStdString();
    suggested = chart_file_name(named, what_if(), setup_today(named));
  }
  const auto path = dialogs_->ask_save_path(
      window(), {QStringLiteral("Save profit/loss chart"), suggested,
                 QStringLiteral("PNG image (*.png)"), QStringLiteral("png")});
  // No path means that nothing was chosen, and nothing is written.
  if (!path) return;
  // What is on show when the dialog closes: a calculation that ended while it was open may
  // have replaced the chart.
  const leap_chart::WhatIf shown_what_if = what_if();
  if (shown_what_if.is_none()) {
    // Without a what-if, the PNG bytes handed to show_chart are written as they are, with no new
    // drawing.
    write_chart(*path, *chart_bytes());
    return;
  }
  // A what-if is drawn at full size first, away from the UI thread.
  run_detached(
      mailbox_,
      [setup = *setup(), shown_what_if, branding = branding_] {
        // Uses only the values captured when the job started, so a chart or what-if that changes
        // meanwhile does not alter the file, and the worker reads no member of the tab.
        const auto picture = leap_chart::render_profit_picture(setup, shown_what_if, 1.0, branding);
        return leap_chart::encode_picture_png(picture.image);
      },
      [this, path = *path](std::optional<std::vector<std::uint8_t>> png, std::exception_ptr error) {
        // An empty result means that drawing or encoding failed, and the exception carries the
        // reason. No file is written then.
        if (!png) {
          dialogs_->show_error(window(), save_error_title(),
                               chart_not_drawn_text(QString::fromStdString(failure_text(error))));
          return;
        }
        write_chart(path, *png);
      });
}

// Both ways of saving end here. A failure comes back as a text for the error dialog; only a
// successful write shows the note and emits chartSaved.
void ChartTab::write_chart(const QString& path, const std::vector<std::uint8_t>& png) {
  // Passed with an explicit length, since PNG data can contain zero bytes.
  const auto failure = save_file(path, {reinterpret_cast<const char*>(png.data()), png.size()});
  if (failure) {
    dialogs_->show_error(window(), save_error_title(),
                         chart_not_saved_text(QDir::toNativeSeparators(path), *failure), *failure);
    return;
  }
  show_saved(path);
  emit chartSaved(path);
}

void ChartTab::export_grid() {
  const auto grid = grid_on_show();
  // A grid exists only when there is a setup, so this test also covers the dereference of setup()
  // below.
  if (!dialogs_ || !grid) return;
  const leap::LeapSetup& shown = *setup();
  const QDate today = setup_today(shown);
  QString written;
  // The grid, the file name and the setup row are worked out before the export starts, so they
  // describe the same chart. The path in written is used only when the outcome says a file was
  // written.
  if (export_grid_csv(window(), *dialogs_, *grid, grid_file_name(shown, what_if(), today),
                      grid_setup_row(shown, what_if(), today),
                      &written) == ExportOutcome::written) {
    show_saved(written);
  }
}

}  // namespace leap_desktop
