#include "cleaning/Limpeza.h"

#include <map>
#include <utility>
#include <vector>

#include "cleaning/DeletionList.h"
#include "system/Texts.h"

namespace zv {

Limpeza::Limpeza(Env& env, ListPane& mLixo, LogPane& memo1, MessagePump& mensagens,
                 std::function<bool()> excluiAutomaticamente)
    : env_(env),
      mLixo_(mLixo),
      memo1_(memo1),
      mensagens_(mensagens),
      excluiAutomaticamente_(std::move(excluiAutomaticamente)) {}

void Limpeza::btnPreparaDelecaoClick() {
  mLixo_.Clear();
  memo1_.Clear();
  ListaTemporarios();
  mLixo_.Append(GroupOpenerLine());
  mLixo_.Append(TreeHeaderLine(kPastaOffline));
  ListaPasta(kPastaOffline, 1);
  // Only a scan that got here without an error may delete anything.
  if (excluiAutomaticamente_ && excluiAutomaticamente_()) btnExcluiClick();
}

void Limpeza::ListaTemporarios() {
  mLixo_.Clear();
  for (const RegraFixa& regra : kRegrasFixas) ListaArquivos(regra.pasta, regra.mascara, regra.dias);
}

void Limpeza::ListaArquivos(std::string pasta, std::string mascara, std::int32_t dias) {
  mLixo_.Append(GroupOpenerLine());
  mLixo_.Append(RuleHeaderLine(pasta, mascara, dias));
  std::vector<std::string> ambiguos;
  const std::vector<std::string> nomes = env_.ListFolder(pasta, mascara, &ambiguos);
  // Two names that differ only in letter case: neither can be named
  // safely, so an old one is shown as left out.
  for (const std::string& nome : ambiguos) {
    const std::string caminho = pasta + nome;
    if (dias == 0 || DaysBetween(env_.Now(), env_.FileTime(caminho)) > dias) {
      mLixo_.Append(LeftOutLine(LeftOut::Ambiguous, caminho));
    }
  }
  for (const std::string& nome : nomes) {
    // The listing holds no name with a backslash, which would lead elsewhere.
    const std::string caminho = pasta + nome;
    const DateTime t = env_.FileTime(caminho);
    if (dias != 0 && DaysBetween(env_.Now(), t) <= dias) continue;
    if (const LeftOut why = EntryLineProblem(caminho); why != LeftOut::None) {
      mLixo_.Append(LeftOutLine(why, caminho));
    } else {
      // Opened only now, when it is old enough: a young file held open by
      // another program does not stop the scan.
      const std::int32_t tamanho = env_.FileSize(caminho);
      mLixo_.Append(RuleEntryLine(t, caminho, tamanho));
    }
    mensagens_.HandlePendingMessages();
  }
}

void Limpeza::ListaPasta(std::string pasta, std::uint8_t recursivo) {
  // ReadFolder reports a link as the entry it is, never as a folder, so a
  // link cannot lead the walk out of the tree or round in a loop.
  const std::vector<FolderEntry> entradas = env_.ReadFolder(pasta);
  std::map<std::string, int> porNome;  // names folded to lower case
  for (const FolderEntry& entrada : entradas) ++porNome[LowerAZ(entrada.name)];
  for (const FolderEntry& entrada : entradas) {
    if (entrada.isFolder && recursivo != 1) continue;
    const std::string caminho = pasta + '\\' + entrada.name;
    if (!JoinableName(entrada.name)) {
      // A "\" in a folder's name could lead the walk out of the tree.
      mLixo_.Append(LeftOutLine(LeftOut::BadName, caminho));
      continue;
    }
    if (porNome[LowerAZ(entrada.name)] > 1) {
      mLixo_.Append(LeftOutLine(LeftOut::Ambiguous, caminho));
      continue;
    }
    if (entrada.isSpecial) {
      mLixo_.Append(LeftOutLine(LeftOut::NotAFile, caminho));
      continue;
    }
    if (entrada.isFolder) {
      ListaPasta(caminho, 1);
      continue;
    }
    const DateTime t = env_.FileTime(caminho);
    const std::int32_t tamanho = env_.FileSize(caminho);
    if (DaysBetween(env_.Now(), t) > kDiasOffline) {
      const LeftOut why = EntryLineProblem(caminho);
      mLixo_.Append(why == LeftOut::None ? TreeEntryLine(t, caminho, tamanho)
                                         : LeftOutLine(why, caminho));
    }
  }
}

void Limpeza::btnExcluiClick() {
  memo1_.Clear();
  std::int32_t apagados = 0;
  std::int32_t negados = 0;
  const int linhas = mLixo_.Count();
  for (int i = 0; i < linhas; ++i) {
    const QString linha = mLixo_.Line(i);
    if (IsCommentLine(linha)) continue;
    const QString caminho = PathOfLine(linha);
    if (env_.DeleteFile(caminho.toStdString())) {
      memo1_.Append(QStringLiteral("Apagado [") + caminho + u']');
      ++apagados;
    } else {
      memo1_.Append(QStringLiteral("Negado [") + caminho + u']');
      ++negados;
    }
  }
  memo1_.Append(QString());
  memo1_.Append(QStringLiteral("Total de Arquivos Excluidos:") + QString::number(apagados));
  memo1_.Append(QStringLiteral("Total Exclusão Negada......:") + QString::number(negados));
}

}  // namespace zv
