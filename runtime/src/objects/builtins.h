// The built-in object classes: each file of this folder registers its classes through one of
// these, and register_object_classes calls them all at boot.
#pragma once

namespace loom::rt {

void register_buffer_class();        // buffer~
void register_bus_classes();         // dac~, adc~
void register_oscillator_classes();  // sig~, phasor~, cycle~
void register_message_box_class();   // message
void register_inert_classes();       // newobj (inert), comment
void register_print_class();
void register_loadbang_class();
void register_metro_class();
void register_inout_classes();  // in, out

}  // namespace loom::rt
