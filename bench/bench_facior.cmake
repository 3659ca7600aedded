# The trained facial-expression detection: the shared transform chain of one
# epoch, features and classification per epoch, model training, and the
# blink/wink detection per epoch; the three registered Facior detections of
# one user together and each unregistered one alone.
zuv_benchmark(bench_facior SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_facior.cpp LIBS zuv_facior zuv_facior_signature zuv_assembly zuv_tools zuv_session)
