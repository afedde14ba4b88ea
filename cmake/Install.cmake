# `cmake --install`: the program with its libraries and data in <prefix>/lib/tovra (the engine loads the
# app library from <exe dir>/lib, the app reads its data from <exe dir>/data), a link to it in
# <prefix>/bin, and the desktop entry and icons under <prefix>/share.
include(GNUInstallDirs)

set(TOVRA_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tovra)

if(TARGET tovra)
  set_target_properties(tovra PROPERTIES INSTALL_RPATH "$ORIGIN/lib")
  install(TARGETS tovra RUNTIME DESTINATION ${TOVRA_INSTALL_DIR})
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"../${TOVRA_INSTALL_DIR}/tovra\" \"\${bin}/tovra\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/tovra -> ../${TOVRA_INSTALL_DIR}/tovra\")
    set(TOVRA_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tovra\")
    configure_file(\"${CMAKE_SOURCE_DIR}/runner/data/io.tovra.desktop.in\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/io.tovra.desktop\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/io.tovra.desktop\")
  ")
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/runner/data/icons DESTINATION ${CMAKE_INSTALL_DATADIR})
endif()

# The address-bar reader runs as a helper process the program finds beside itself.
if(TARGET tovra-address-walker)
  install(TARGETS tovra-address-walker RUNTIME DESTINATION ${TOVRA_INSTALL_DIR})
endif()

foreach(lib tovra_app tovra_engine)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${lib} LIBRARY DESTINATION ${TOVRA_INSTALL_DIR}/lib)
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/assets/ DESTINATION ${TOVRA_INSTALL_DIR}/data)
