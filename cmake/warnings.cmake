# Warnings for our own targets only (they link leap_settings privately); each flag only for the
# compilers that know it.
set(LEAP_GCC_LIKE $<CXX_COMPILER_ID:GNU,Clang,AppleClang>)
target_compile_options(leap_settings INTERFACE
  $<${LEAP_GCC_LIKE}:-Wall -Wextra>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>)
if(LEAP_STRICT_WARNINGS)
  # -Wsign-conversion is left out: the pixel and table code indexes with int throughout.
  target_compile_options(leap_settings INTERFACE
    $<${LEAP_GCC_LIKE}:-Wshadow -Wconversion -Wpedantic -Wold-style-cast -Wnon-virtual-dtor
                       -Woverloaded-virtual>
    # Clang's -Wconversion includes the sign conversions.
    $<$<CXX_COMPILER_ID:Clang,AppleClang>:-Wno-sign-conversion>)
endif()
if(LEAP_WARNINGS_AS_ERRORS)
  target_compile_options(leap_settings INTERFACE
    $<${LEAP_GCC_LIKE}:-Werror>
    $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()
