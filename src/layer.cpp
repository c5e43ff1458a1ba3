// Every layer library compiles this file too, so a layer whose folder is still empty links.
