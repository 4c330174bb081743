/*
 * One idle tick, in a fixed order: the held flag is settled before the button mirrors it, then the
 * queue is drained into the history, and only then do the views read the history. The drain runs
 * even with no surface open, so metering goes on without an editor.
 */
#include "editor/EditorIdle.h"

#include "editor/DeltaWatchdog.h"
#include "editor/EditorLayout.h"
#include "ui/GRNeedle.h"

namespace orvane_editor {

void RefreshEditor(const IdleContext& c) {
    if (c.ui) {
        if (c.deltaHeld->load()) {
            // Without queries nothing can confirm the hold, so it counts as released.
            const bool held = c.queries && orvane_editor::DeltaMayStayHeld(*c.queries, c.window);
            if (!held) c.deltaHeld->store(false);
        }
        if (auto* delta = c.ui->GetControlWithTag(kCtrlTagDelta)) {
            const double held = c.deltaHeld->load() ? 1.0 : 0.0;
            if (delta->GetValue() != held) {
                delta->SetValue(held);
                delta->SetDirty(false);
            }
        }
    }

    // Taken before the drain, by value, so the marker still names the last old record afterwards.
    const int32_t countBefore = c.history->count;
    const orvane::MeterSnapshot newestBefore =
        countBefore > 0 ? c.history->records[countBefore - 1] : orvane::MeterSnapshot{};
    const bool changed = orvane::DrainMeterQueue(*c.queue, *c.history);
    // While the compressor is out, no gain reduction is applied: the records of this tick say so, as
    // the needle does. Records from before the switch keep what was applied then.
    if (changed && c.active < 0.5) {
        for (int32_t i = c.history->count - 1; i >= 0; --i) {
            orvane::MeterSnapshot& r = c.history->records[i];
            // Walking back from the newest: with the marker at sample 4096, a record at 4608 is
            // zeroed and 4096 of the same epoch stops the loop.
            if (countBefore > 0 && r.epoch == newestBefore.epoch && r.sampleIndex <= newestBefore.sampleIndex) break;
            r.gainReductionDb = 0.0;
        }
    }
    if (!c.ui) return;

    if (auto* presets = dynamic_cast<orvane_ui::PresetSelector*>(c.ui->GetControlWithTag(kCtrlTagPresets)))
        presets->Refresh();
    if (changed)
        if (auto* view = c.ui->GetControlWithTag(kCtrlTagHistory)) view->SetDirty(false);
    auto* needle = dynamic_cast<orvane_ui::GRNeedle*>(c.ui->GetControlWithTag(kCtrlTagGRNeedle));
    if (!needle) return;
    const int32_t count = c.history->count;
    const double target = count > 0 && c.active >= 0.5 ? c.history->records[count - 1].gainReductionDb : 0.0;
    needle->UpdateNeedle(target, changed, count == 0, c.queue->PublishedEpoch(), c.queue->EditorStamp());
}

}  // namespace orvane_editor
