-- The catalog table shared by every workstation.
CREATE TABLE IF NOT EXISTS cad_arquivos (
  nome    VARCHAR(50) NOT NULL,
  data    DATETIME    NULL,
  tamanho INT         NULL,
  selecao CHAR(1)     NULL DEFAULT NULL,
  arquivo LONGBLOB    NULL,
  PRIMARY KEY (nome)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
