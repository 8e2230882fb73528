# Max's standard control objects and headless interface boxes; each registers through
# objects/control_objects.h.
target_sources(loomrt PRIVATE
  bangbang.cpp
  button.cpp
  change.cpp
  control.cpp
  control_objects.cpp
  delay.cpp
  function.cpp
  gate.cpp
  kslider.cpp
  line.cpp
  loadmess.cpp
  number.cpp
  number_store.cpp
  operators.cpp
  pack.cpp
  pipe.cpp
  prepend.cpp
  random.cpp
  receive.cpp
  receivers.cpp
  route.cpp
  select.cpp
  send.cpp
  slider.cpp
  toggle.cpp
  trigger.cpp
  umenu.cpp
  unary_math.cpp
  unpack.cpp
)
