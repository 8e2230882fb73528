# loom_fuzz_isa(OUT): the compile flags of the instruction set the fuzz build is compiled for.
# FUZZ_ISA (environment or cache) names it: AVX512, AVX2 or SSE2; without it, the widest of the
# three that the building processor has, as __builtin_cpu_supports answers.
function(loom_fuzz_isa out)
  if(DEFINED ENV{FUZZ_ISA})
    set(isa $ENV{FUZZ_ISA})
  elseif(FUZZ_ISA)
    set(isa ${FUZZ_ISA})
  else()
    set(probe ${CMAKE_BINARY_DIR}/fuzz_isa_probe.cpp)
    file(WRITE ${probe} "#include <cstdio>
int main() {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports(\"avx2\") && __builtin_cpu_supports(\"fma\");
  const bool avx512 = avx2 && __builtin_cpu_supports(\"avx512f\") && __builtin_cpu_supports(\"avx512bw\") &&
                      __builtin_cpu_supports(\"avx512dq\") && __builtin_cpu_supports(\"avx512vl\");
  std::puts(avx512 ? \"AVX512\" : avx2 ? \"AVX2\" : \"SSE2\");
}
")
    try_run(ran compiled ${CMAKE_BINARY_DIR} ${probe} RUN_OUTPUT_VARIABLE isa)
    string(STRIP "${isa}" isa)
    if(NOT compiled OR NOT ran EQUAL 0)
      set(isa SSE2)
    endif()
  endif()
  if(isa STREQUAL "AVX512")
    set(flags -mavx2 -mfma -mavx512f -mavx512bw -mavx512dq -mavx512vl)
  elseif(isa STREQUAL "AVX2")
    set(flags -mavx2 -mfma)
  elseif(isa STREQUAL "SSE2")
    set(flags "")
  else()
    message(FATAL_ERROR "FUZZ_ISA is AVX512, AVX2 or SSE2, not '${isa}'")
  endif()
  message(STATUS "fuzz build compiled for ${isa}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
