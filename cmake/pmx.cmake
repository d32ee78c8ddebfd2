# pmx_add_library(<folder>): the static library of one subsystem folder from
# every .cpp file in it (main.cpp excepted).
function(pmx_add_library folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(pmx_${folder} STATIC ${sources})
  target_include_directories(pmx_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
