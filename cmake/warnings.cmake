# Warnings for our own targets only (they link leap_settings privately); each flag only for the
# compilers that know it.
set(LEAP_GCC_LIKE $<CXX_COMPILER_ID:GNU,Clang,AppleClang>)
target_compile_options(leap_settings INTERFACE
  $<${LEAP_GCC_LIKE}:-Wall -Wextra>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>
  # GCC 12 flags designated initialisers that leave defaulted members out; the records are made
  # to be built that way.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-missing-field-initializers>)
if(LEAP_STRICT_WARNINGS)
  target_compile_options(leap_settings INTERFACE
    $<${LEAP_GCC_LIKE}:-Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wpedantic>)
endif()
if(LEAP_WARNINGS_AS_ERRORS)
  target_compile_options(leap_settings INTERFACE
    $<${LEAP_GCC_LIKE}:-Werror>
    $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()
