// Registration of the standard control objects.
#include "objects/control_objects.h"

namespace loom::rt {

// The calls return nothing and no outcome is checked here, so one class failing to register does
// not stop the ones after it. A new control object needs its own call in this list as well as a
// declaration in the header, since declaring the function registers nothing.
void register_control_objects() {
  register_operator_classes();
  register_unary_math_classes();
  register_send_class();
  register_receive_class();
  register_trigger_class();
  register_bangbang_class();
  register_pack_classes();
  register_unpack_class();
  register_prepend_classes();
  register_route_classes();
  register_select_class();
  register_gate_class();
  register_number_store_classes();
  register_change_class();
  register_random_class();
  register_loadmess_class();
  register_delay_class();
  register_pipe_class();
  register_line_class();
  register_number_classes();
  register_toggle_class();
  register_button_classes();
  register_slider_classes();
  register_kslider_class();
  register_umenu_class();
  register_function_class();
  // Goes through register_control_class, and counter_create later finds its class by name with
  // control_alloc. A counter box can therefore be created only after this call has run; before it
  // the lookup finds no class and creation returns null.
  register_counter_class();
  register_uzi_class();
  register_iter_class();
  register_join_class();
  register_split_class();
  register_swap_class();
  register_minimum_classes();
  register_scale_class();
  register_clip_class();
  register_value_class();
  register_timer_class();
  register_speedlim_classes();
  register_defer_classes();
  register_qmetro_class();
  register_drunk_class();
  register_urn_class();
  register_makenote_class();
  register_stripnote_class();
  register_tosymbol_classes();
  register_switch_classes();
  register_ggate_class();
  register_zl_class();
  register_coll_class();
  register_expr_class();
  register_table_class();
  register_sprintf_class();
  register_live_dial_classes();
  register_live_toggle_classes();
  register_multislider_class();
  register_radiogroup_class();
  register_textbutton_class();
  register_preset_class();
}

}  // namespace loom::rt
