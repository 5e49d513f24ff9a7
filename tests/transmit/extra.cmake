# The simulated card terminal (tests/support/ct_sim/): a CT-API library that
# the card tests load with dlopen, once with all three functions and once
# without CT_data. It links none of the program's libraries.
set(ct_sim_dir ${PROJECT_SOURCE_DIR}/tests/support/ct_sim)
set(ct_sim_srcs ${ct_sim_dir}/ct_sim.cpp ${ct_sim_dir}/sim_cards.cpp ${ct_sim_dir}/sim_scenario.cpp)
foreach(variant quoll_ct_sim quoll_ct_sim_no_data)
  add_library(${variant} MODULE ${ct_sim_srcs})
  target_include_directories(${variant} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${variant} PRIVATE ${CMAKE_DL_LIBS})
endforeach()
target_compile_definitions(quoll_ct_sim_no_data PRIVATE CT_SIM_WITHOUT_DATA)

if(TARGET transmit_tests)
  add_dependencies(transmit_tests quoll_ct_sim quoll_ct_sim_no_data)
  target_compile_definitions(transmit_tests PRIVATE
    QUOLL_CT_SIM="$<TARGET_FILE:quoll_ct_sim>"
    QUOLL_CT_SIM_NO_DATA="$<TARGET_FILE:quoll_ct_sim_no_data>")
endif()

# The test receiving server (tests/support/test_server/): the record
# protocol and HTTP on 127.0.0.1, linked into the transmission tests and the
# benchmarks.
set(test_server_dir ${PROJECT_SOURCE_DIR}/tests/support/test_server)
add_library(quoll_test_server STATIC ${test_server_dir}/test_server.cpp)
target_include_directories(quoll_test_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quoll_test_server PUBLIC quoll_transmit Threads::Threads)
if(TARGET transmit_tests)
  target_link_libraries(transmit_tests PRIVATE quoll_test_server)
endif()
# The send benchmark talks to the same server; the benchmarks are defined
# after the tests, so the link is added once the whole project is read.
function(quoll_link_send_bench)
  if(TARGET transmit_send_bench)
    target_link_libraries(transmit_send_bench PRIVATE quoll_test_server)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quoll_link_send_bench)
