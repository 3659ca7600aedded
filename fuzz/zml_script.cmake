zuv_fuzz_target(zml_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_zml_script.cpp LIBS zuv_zml Qt5::Core Qt5::Xml)
