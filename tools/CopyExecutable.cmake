# cmake -DSOURCE=<file> -DDESTINATION=<file> -P CopyExecutable.cmake
# Copies a file and makes the copy executable whatever the source's mode is,
# so a checkout that lost the execute bit still yields a runnable bundle.
file(COPY_FILE "${SOURCE}" "${DESTINATION}")
file(CHMOD "${DESTINATION}" PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
