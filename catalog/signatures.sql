-- The signatures of the catalog's entries, for sites that sign what they
-- ship: one per entry, by the entry's name, over its name, time and
-- content. Peers that read cad_arquivos do not see it.
CREATE TABLE IF NOT EXISTS cad_assinaturas (
  nome       VARCHAR(50)    NOT NULL,
  assinatura VARBINARY(64)  NOT NULL,
  PRIMARY KEY (nome)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
