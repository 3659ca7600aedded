# Qt 5 for the two programs and the libraries under them.
# The window-less libraries link QtCore and QtXml only, so they build and are
# tested in every preset, the sanitizer builds included. QtWidgets and QtTest
# are looked for only with ZUV_BUILD_GUI, which means "the widgets programs
# and their tests".
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Xml)
if(ZUV_BUILD_GUI)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets Test)
endif()

# zuv_qt_target(<targets...>)
# Runs moc over a target that declares Q_OBJECT classes (in headers next to
# their .cpp files, or in the sources themselves). A name that is no target
# (for example a test folder without tests yet) is skipped.
function(zuv_qt_target)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
  endforeach()
endfunction()
