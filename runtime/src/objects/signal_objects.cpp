/*
 * Makes the signal classes known to the runtime by calling one registration function after
 * another, each of which builds its own class or family of classes.
 */
#include "signal_objects.h"

#include "signal_objects_internal.h"

namespace loom::rt {

void register_signal_objects() {
  using namespace signal;
  // One call for a whole family, from +~ to atodb~; their constructors find the class again by the
  // box's name.
  register_operator_classes();
  register_clip_class();
  register_line_class();
  register_curve_class();
  register_gain_class();
  register_live_gain_class();
  register_meter_class();
  register_peakamp_class();
  register_display_classes();
  register_noise_class();
  register_snapshot_class();
  register_number_class();
  register_send_class();
  register_receive_class();
  register_gate_class();
  register_selector_class();
  register_tapin_class();
  register_tapout_class();
  register_biquad_class();
  register_click_class();
  register_saw_class();
  register_rect_class();
  register_tri_class();
  register_adsr_class();
  register_onepole_class();
  register_lores_class();
  register_reson_class();
  register_svf_class();
  register_slide_class();
  register_rampsmooth_class();
  register_comb_class();
  register_allpass_class();
  register_delay_class();
  register_avg_class();
  register_average_class();
  register_edge_class();
  register_change_class();
  register_sah_class();
  register_thresh_class();
  register_count_class();
  register_pink_class();
  register_train_class();
  register_index_class();
  register_peek_class();
  register_poke_class();
  register_play_class();
  register_groove_class();
  register_record_class();
  register_wave_class();
  register_info_class();
  register_filtergraph_class();
  // Sets the class pointer that sfplay_new allocates from, so it has to run before any sfplay~ is
  // created.
  register_sfplay_class();
  register_sfrecord_class();
  register_playlist_class();
}

}  // namespace loom::rt
