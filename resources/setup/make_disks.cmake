# cmake -DOUT=... -DTABULOR=... -DTABSETUP=... -DDOCS=... -DSETUP_RES=... -DPICTURE=... -DICON=...
#       -DSAMPLE=... -DDIARY_CANDIDATES=... -P make_disks.cmake
# Makes the two installation disks from the build output: DISK1 holds the installer, its
# SETUP.INI, texts and picture, the program and its documents; DISK2 the sample database and
# the diary databases when the build has made them.
foreach(list DOCS SAMPLE DIARY_CANDIDATES)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/DISK1 ${OUT}/DISK2)
file(WRITE ${OUT}/DISK1/DISK1.ID "Tabulor installation disk 1\n")
file(WRITE ${OUT}/DISK2/DISK2.ID "Tabulor installation disk 2\n")
file(COPY ${TABULOR} ${TABSETUP} DESTINATION ${OUT}/DISK1 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(f ${DOCS} ${SETUP_RES}/SULIC.TXT ${SETUP_RES}/SUHELP.TXT ${SETUP_RES}/SUINFO.TXT ${PICTURE} ${ICON})
  file(COPY ${f} DESTINATION ${OUT}/DISK1)
endforeach()
foreach(f ${SAMPLE})
  file(COPY ${f} DESTINATION ${OUT}/DISK2)
endforeach()
foreach(d ${DIARY_CANDIDATES})
  if(IS_DIRECTORY ${d})
    file(COPY ${d} DESTINATION ${OUT}/DISK2)
    break()
  endif()
endforeach()
# The sizes SETUP.INI announces: what is copied, and that with room to spare.
file(GLOB_RECURSE all ${OUT}/DISK1/* ${OUT}/DISK2/*)
set(BYTES 0)
foreach(f ${all})
  file(SIZE ${f} s)
  math(EXPR BYTES "${BYTES} + ${s}")
endforeach()
math(EXPR SPACE "${BYTES} + ${BYTES} / 4 + 65536")
configure_file(${SETUP_RES}/SETUP.INI.in ${OUT}/DISK1/SETUP.INI @ONLY)
