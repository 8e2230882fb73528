// Max's standard control objects and headless interface boxes, built into the runtime.
#pragma once

namespace loom::rt {

// Registers every class below, once, at boot.
void register_control_objects();

void register_operator_classes();    // + - * / % !- !/ == != > < >= <= && || & | << >>
void register_unary_math_classes();  // mtof ftom dbtoa atodb abs
void register_send_class();          // s send
void register_receive_class();       // r receive
void register_trigger_class();       // t trigger
void register_bangbang_class();      // b bangbang
void register_pack_classes();        // pack pak
void register_unpack_class();
void register_prepend_classes();  // prepend append
void register_route_classes();    // route routepass
void register_select_class();     // sel select
void register_gate_class();
void register_number_store_classes();  // i int f float
void register_change_class();
void register_random_class();
void register_loadmess_class();
void register_delay_class();  // del delay
void register_pipe_class();
void register_line_class();
void register_number_classes();  // number flonum
void register_toggle_class();
void register_button_classes();  // button live.button
void register_slider_classes();  // slider dial
void register_kslider_class();
void register_umenu_class();
void register_function_class();
void register_counter_class();
void register_uzi_class();
void register_iter_class();
void register_join_class();
void register_split_class();
void register_swap_class();
void register_minimum_classes();  // minimum maximum
void register_scale_class();
void register_clip_class();
void register_value_class();  // v value
void register_timer_class();
void register_speedlim_classes();  // speedlim qlim
void register_defer_classes();     // defer deferlow
void register_qmetro_class();
void register_drunk_class();
void register_urn_class();
void register_makenote_class();
void register_stripnote_class();
void register_tosymbol_classes();  // tosymbol fromsymbol
void register_switch_classes();    // switch gswitch
void register_ggate_class();
void register_zl_class();
void register_coll_class();
void register_expr_class();
void register_table_class();
void register_sprintf_class();
void register_live_dial_classes();    // live.dial live.numbox live.slider
void register_live_toggle_classes();  // live.toggle live.text
void register_multislider_class();
void register_radiogroup_class();
void register_textbutton_class();
void register_preset_class();

}  // namespace loom::rt
