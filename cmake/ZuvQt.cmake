# Qt 5 for the two programs and the libraries under them.
# The window-less libraries link QtCore and QtXml only, so they build and are
# tested in every preset, the sanitizer builds included. QtWidgets and QtTest
# are looked for only with ZUV_BUILD_GUI, which means "the widgets programs
# and their tests".
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Xml)
if(ZUV_BUILD_GUI)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets Test)
  # Qwt 6.1 for the charts. Debian's pkg-config file asks for QtSvg, which
  # nothing here uses, so the library and headers are looked up directly.
  find_path(QWT_INCLUDE_DIR qwt_plot.h PATH_SUFFIXES qwt REQUIRED)
  find_library(QWT_LIBRARY NAMES qwt-qt5 REQUIRED)
  add_library(Qwt::Qwt UNKNOWN IMPORTED)
  set_target_properties(Qwt::Qwt PROPERTIES IMPORTED_LOCATION ${QWT_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${QWT_INCLUDE_DIR}
                        INTERFACE_LINK_LIBRARIES Qt5::Widgets)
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
