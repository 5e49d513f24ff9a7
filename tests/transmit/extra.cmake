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
