# Max's standard signal objects, built into the runtime. They share the vector operators'
# kernel table and chain entry from common/.
set(signal_object_sources
  signal_object.cpp
  buffer_ref.cpp
  signal_objects.cpp
  signal_operators.cpp
  clip.cpp
  ramp.cpp
  ramp_box.cpp
  line.cpp
  curve.cpp
  gain.cpp
  live_gain.cpp
  reporter.cpp
  meter.cpp
  display_boxes.cpp
  noise.cpp
  snapshot.cpp
  number.cpp
  signal_names.cpp
  send.cpp
  receive.cpp
  gate.cpp
  selector.cpp
  tapin.cpp
  tapout.cpp
  biquad.cpp
  click.cpp
  blep_oscillator.cpp
  saw.cpp
  rect.cpp
  tri.cpp
  adsr.cpp
  filter_box.cpp
  onepole.cpp
  lores.cpp
  reson.cpp
  svf.cpp
  slide.cpp
  rampsmooth.cpp
  comb.cpp
  allpass.cpp
  delay.cpp
  avg.cpp
  average.cpp
  edge.cpp
  change.cpp
  sah.cpp
  thresh.cpp
  count.cpp
  pink.cpp
  train.cpp
)
list(TRANSFORM signal_object_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
target_sources(loomrt PRIVATE ${signal_object_sources} ${CMAKE_SOURCE_DIR}/common/vector_entry.cpp)
target_include_directories(loomrt PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/common)
