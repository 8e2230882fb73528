# Max's standard control objects and headless interface boxes, part of the runtime library.
set(CONTROL_OBJECT_DIR ${CMAKE_CURRENT_LIST_DIR})
list(APPEND RUNTIME_SOURCES
  ${CONTROL_OBJECT_DIR}/control.cpp
  ${CONTROL_OBJECT_DIR}/control_objects.cpp
  ${CONTROL_OBJECT_DIR}/receivers.cpp
  ${CONTROL_OBJECT_DIR}/operators.cpp
  ${CONTROL_OBJECT_DIR}/unary_math.cpp
  ${CONTROL_OBJECT_DIR}/send.cpp
  ${CONTROL_OBJECT_DIR}/receive.cpp
  ${CONTROL_OBJECT_DIR}/trigger.cpp
  ${CONTROL_OBJECT_DIR}/bangbang.cpp
  ${CONTROL_OBJECT_DIR}/pack.cpp
  ${CONTROL_OBJECT_DIR}/unpack.cpp
  ${CONTROL_OBJECT_DIR}/prepend.cpp
  ${CONTROL_OBJECT_DIR}/route.cpp
  ${CONTROL_OBJECT_DIR}/select.cpp
  ${CONTROL_OBJECT_DIR}/gate.cpp
  ${CONTROL_OBJECT_DIR}/number_store.cpp
  ${CONTROL_OBJECT_DIR}/change.cpp
  ${CONTROL_OBJECT_DIR}/random.cpp
  ${CONTROL_OBJECT_DIR}/loadmess.cpp
  ${CONTROL_OBJECT_DIR}/delay.cpp
  ${CONTROL_OBJECT_DIR}/pipe.cpp
  ${CONTROL_OBJECT_DIR}/line.cpp
  ${CONTROL_OBJECT_DIR}/number.cpp
  ${CONTROL_OBJECT_DIR}/toggle.cpp
  ${CONTROL_OBJECT_DIR}/button.cpp
  ${CONTROL_OBJECT_DIR}/slider.cpp
  ${CONTROL_OBJECT_DIR}/kslider.cpp
  ${CONTROL_OBJECT_DIR}/umenu.cpp
  ${CONTROL_OBJECT_DIR}/function.cpp
)
