first part
