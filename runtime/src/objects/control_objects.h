// Max's standard control objects and headless interface boxes, built into the runtime.
#pragma once

namespace loom::rt {

// Registers every class below, once, at boot.
void register_control_objects();

void register_operator_classes();     // + - * / % !- !/ == != > < >= <= && || & | << >>
void register_unary_math_classes();   // mtof ftom dbtoa atodb abs
void register_send_class();           // s send
void register_receive_class();        // r receive
void register_trigger_class();        // t trigger
void register_bangbang_class();       // b bangbang
void register_pack_classes();         // pack pak
void register_unpack_class();
void register_prepend_classes();      // prepend append
void register_route_classes();        // route routepass
void register_select_class();         // sel select
void register_gate_class();
void register_number_store_classes(); // i int f float
void register_change_class();
void register_random_class();
void register_loadmess_class();
void register_delay_class();          // del delay
void register_pipe_class();
void register_line_class();
void register_number_classes();       // number flonum
void register_toggle_class();
void register_button_class();
void register_slider_classes();       // slider dial
void register_kslider_class();
void register_umenu_class();
void register_function_class();

}  // namespace loom::rt
